// Vertex-array bits shared by geometries, meshes and materials: which vertex sets a draw enables.
#pragma once

enum : unsigned {
    ARRAY_COORD_TEX = 0x200,   // set 2 as texture coordinates of unit 0
    ARRAY_NORMALI = 0x400,     // set 1 as normals
    ARRAY_AUSILIARI = 0x800,   // set 3 as texture coordinates of unit 1
};
