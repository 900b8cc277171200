// The 3D engine: everything a user of the engine includes.
#pragma once

#include "Kr8_Cache.h"
#include "Kr8_CapacitaGL.h"
#include "Kr8_Composizione.h"
#include "Kr8_GL.h"
#include "Kr8_Geometria.h"
#include "Kr8_Lettore.h"
#include "Kr8_Materiale.h"
#include "Kr8_Matrici.h"
#include "Kr8_MeshPoligoni.h"
#include "Kr8_Mondo.h"
#include "Kr8_NodoScena.h"
#include "Kr8_Primitive.h"
#include "Kr8_Shader.h"
#include "Kr8_Texture2d.h"
