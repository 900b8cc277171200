// Vertex-array bits shared by geometries, meshes and materials: which vertex sets a draw enables.
#pragma once

constexpr unsigned ARRAY_COORD_TEX = 0x200;   // set 2 as texture coordinates of unit 0
constexpr unsigned ARRAY_NORMALI = 0x400;     // set 1 as normals
constexpr unsigned ARRAY_AUSILIARI = 0x800;   // set 3 as texture coordinates of unit 1
