// The engine's umbrella header compiles alone in one translation unit, every public header with the others.
#include "Kr8.h"

static_assert((ARRAY_COORD_TEX & ARRAY_NORMALI) == 0 && (ARRAY_NORMALI & ARRAY_AUSILIARI) == 0 &&
                  (ARRAY_COORD_TEX & ARRAY_AUSILIARI) == 0,
              "vertex-array bits are distinct");
