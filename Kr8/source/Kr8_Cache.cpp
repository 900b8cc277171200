// The engine's registries, in their construction order.
#include "Kr8_Cache.h"

// Defines the engine-wide registries as global objects; within this file C++ constructs them top
// to bottom and destroys them in reverse, so moving a line changes both orders.
cache<composizione3d*, 1000> cache_composizioni;
cache<texture_font2d*, 100> cache_font;
cache<framebuffer2d*, 1000> cache_framebuffer;
cache<postprocessor2d*, 1000> cache_postprocessori;
cache<geometria3d*, 1000> cache_geometrie;
cache<materiale3d*, 1000> cache_materiali;
cache<mesh_poligoni3d*, 1000> cache_mesh;
dim_array<fabbrica_nodo_scena3d> fabbriche_nodi_scena(10);
cache<shader3d*, 1000> cache_shader;
dim_array<texture_interna3d*> registro_texture(1000);
