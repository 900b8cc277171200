// The engine's registries start empty, with the sizes the loaders rely on.
#include "Kr8_Cache.h"

#include <gtest/gtest.h>

// The counts are read from globals, so this holds only while nothing run earlier in the same
// process has left an entry registered.
TEST(RegistriMotore, StartEmptyWithTheirCapacities)
{
    EXPECT_EQ(cache_composizioni.numero, 0);
    EXPECT_EQ(cache_font.numero, 0);
    EXPECT_EQ(cache_framebuffer.numero, 0);
    EXPECT_EQ(cache_postprocessori.numero, 0);
    EXPECT_EQ(cache_geometrie.numero, 0);
    EXPECT_EQ(cache_materiali.numero, 0);
    EXPECT_EQ(cache_mesh.numero, 0);
    EXPECT_EQ(cache_shader.numero, 0);
    EXPECT_EQ(cache_font.usa_directory, 0);
    // Total bytes over one element's bytes gives the slot count, which works only while voci is a
    // true array, not a pointer.
    EXPECT_EQ(sizeof(cache_font.voci) / sizeof(cache_font.voci[0]), 100u);
    EXPECT_EQ(sizeof(cache_shader.voci) / sizeof(cache_shader.voci[0]), 1000u);
    EXPECT_EQ(fabbriche_nodi_scena.numero, 0);
    EXPECT_EQ(fabbriche_nodi_scena.capacita, 10);
    EXPECT_EQ(registro_texture.numero, 0);
    EXPECT_EQ(registro_texture.capacita, 1000);
}
