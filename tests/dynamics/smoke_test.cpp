/*
 * One step drops a new rigid body by 3.92e-5 under gravity.
 */
#include <gtest/gtest.h>
#include "CorpoRigidoDYX.h"
TEST(Smoke, Builds) { corpo_rigido_dy c("CORP"); c.integra(2); EXPECT_NEAR(c.posizione[1], -3.92e-5, 1e-9); }
