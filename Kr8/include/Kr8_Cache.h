// The 3D engine's shared registries: one cache per loaded resource kind, the scene-node factory table
// and the texture registry. None of them holds a reference; a resource leaves its registry when it is
// destroyed. They live for the whole run.
#pragma once
#include "KQ_Cache.h"
#include "KQ_Elenchi.h"

class composizione3d;
class texture_font2d;
class framebuffer2d;
class postprocessor2d;
class geometria3d;
class materiale3d;
class mesh_poligoni3d;
class shader3d;
class nodo_scena3d;
class texture_interna3d;

extern cache<composizione3d*, 1000> cache_composizioni;   // ".kr8c"
extern cache<texture_font2d*, 100> cache_font;            // ".bmp"; the only cache keyed by directory + name
extern cache<framebuffer2d*, 1000> cache_framebuffer;     // made on demand by name, no file
extern cache<postprocessor2d*, 1000> cache_postprocessori; // ".kr8f"
extern cache<geometria3d*, 1000> cache_geometrie;         // ".kr8g"
extern cache<materiale3d*, 1000> cache_materiali;         // ".kr8m"
extern cache<mesh_poligoni3d*, 1000> cache_mesh;          // ".kr8p"

// Creation functions of the scene graph: (name, type) -> a node, or null when the function does not make
// nodes of that type.
using fabbrica_nodo_scena3d = nodo_scena3d* (*)(const char* nome, int tipo);
extern dim_array<fabbrica_nodo_scena3d> fabbriche_nodi_scena;  // empty until registered

extern cache<shader3d*, 1000> cache_shader;  // ".kr8s"

// Every registered texture, shared by exact name and GL target.
extern dim_array<texture_interna3d*> registro_texture;
