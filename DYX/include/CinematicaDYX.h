// Kinematic frames: a moving coordinate frame placed relative to an optional parent frame.
//
// Matrices are 4 x 4 floats in the row-vector convention: a point p of the frame maps to p x M in
// the parent; rows 0..2 are the images of the own x, y, z axes, row 3 is the origin (x, y, z, 1).
// Units: metres, metres per step, radians per step (one step is 2 ms); y up, -z forward.
#pragma once

#include <cmath>

#include "KQ_Oggetti.h"

// Small 3-vector helpers on plain float arrays, used all over the step code.
inline float prodotto_scalare(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

inline float lunghezza(const float v[3]) { return std::sqrt(prodotto_scalare(v, v)); }

// out = a x b; out may alias neither a nor b.
inline void prodotto_vettoriale(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Own axes to parent axes: out = v x R (out[c] = sum_i v[i] R[i][c]).
inline void ruota_in_genitore(const float v[3], const float m[4][4], float out[3])
{
    for (int c = 0; c < 3; c++)
        out[c] = v[0] * m[0][c] + v[1] * m[1][c] + v[2] * m[2][c];
}

// Parent axes to own axes: out = R u (out[i] = row i . u).
inline void ruota_in_proprio(const float u[3], const float m[4][4], float out[3])
{
    for (int i = 0; i < 3; i++)
        out[i] = m[i][0] * u[0] + m[i][1] * u[1] + m[i][2] * u[2];
}

// Point of the frame into the parent: out = p x R + origin.
inline void trasforma_punto(const float p[3], const float m[4][4], float out[3])
{
    for (int c = 0; c < 3; c++)
        out[c] = p[0] * m[0][c] + p[1] * m[1][c] + p[2] * m[2][c] + m[3][c];
}

// Hamilton product a x b of quaternions (w, x, y, z); out may be a or b.
inline void prodotto_quaternioni(const float a[4], const float b[4], float out[4])
{
    const float r[4] = {a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3],
                        a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
                        a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1],
                        a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0]};
    for (int i = 0; i < 4; i++)
        out[i] = r[i];
}

inline float lunghezza_quaternione(const float q[4])
{
    return std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
}

// q divided by its length; the identity when the length is below 1e-36.
inline void normalizza_quaternione(float q[4])
{
    const float n = lunghezza_quaternione(q);
    if (n < 1e-36f) {
        q[0] = 1.0f;
        q[1] = q[2] = q[3] = 0.0f;
        return;
    }
    for (int i = 0; i < 4; i++)
        q[i] /= n;
}

// Writes the rotation rows of m from the unit quaternion (w, x, y, z); column 3 and the origin row
// are left as they are.
inline void quaternione_in_matrice(float w, float x, float y, float z, float m[4][4])
{
    m[0][0] = 1.0f - 2.0f * (y * y + z * z);
    m[0][1] = 2.0f * (x * y + z * w);
    m[0][2] = 2.0f * (x * z - y * w);
    m[1][0] = 2.0f * (x * y - z * w);
    m[1][1] = 1.0f - 2.0f * (x * x + z * z);
    m[1][2] = 2.0f * (y * z + x * w);
    m[2][0] = 2.0f * (x * z + y * w);
    m[2][1] = 2.0f * (y * z - x * w);
    m[2][2] = 1.0f - 2.0f * (x * x + y * y);
}

class cinematica_dy : public oggetto {
public:
    float matrice_locale[4][4];   // relative to the parent (the world without one); identity at start
    float vel_lineare_rel[3];     // origin velocity relative to the parent, own axes, m/step
    float vel_angolare_rel[3];    // relative to the parent, own axes, rad/step
    float matrice_mondo[4][4];    // matrice_locale x parent's matrice_mondo
    float vel_lineare_ass[3];     // origin velocity relative to the world, own axes
    float vel_angolare_ass[3];    // relative to the world, own axes
    float vel_lineare_mondo[3];   // vel_lineare_ass in world axes
    float vel_angolare_mondo[3];  // vel_angolare_ass in world axes
    cinematica_dy* genitore;      // retained; may be null

    cinematica_dy();
    ~cinematica_dy() override;

    // Retains the new parent (null allowed), releases the old one, then updates.
    void imposta_genitore(cinematica_dy* nuovo);

    // Recomputes the world transform and the absolute velocities. Call after changing the local
    // transform or the relative velocities, and after the parent has moved.
    void aggiorna();

    void imposta_identita();  // identity local transform, zero relative velocities (no update)

    // Velocity of the frame point p (own coordinates), in world axes.
    void velocita_punto_mondo(const float p[3], float out[3]) const;
    // -(velocity of point p) in own axes: the still ground as seen from the point.
    void velocita_suolo_punto(const float p[3], float out[3]) const
    {
        float wxp[3];
        prodotto_vettoriale(vel_angolare_ass, p, wxp);
        for (int i = 0; i < 3; i++)
            out[i] = -(vel_lineare_ass[i] + wxp[i]);
    }
    // Velocity w (world axes) relative to point p, in own axes.
    void velocita_relativa_a(const float p[3], const float w[3], float out[3]) const;
    // Velocity of point p relative to the parent, own axes.
    void velocita_relativa_punto(const float p[3], float out[3]) const;
    // Velocity of point p plus e (own axes), in world axes.
    void velocita_punto_mondo_piu(const float p[3], const float e[3], float out[3]) const;

    const float* origine_mondo() const { return matrice_mondo[3]; }
};
