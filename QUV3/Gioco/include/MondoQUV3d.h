// The world's 3D view: the render world in which the circuit scene, the sky, the cars and the obstacles
// are drawn and sounded for the camera on the followed body.
#pragma once

#include "Kr8_Mondo.h"

class mondoQUV3d : public mondo3d {
public:
    ~mondoQUV3d() override = default;
};
