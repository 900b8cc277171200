// Built-in programs: four fixed ones, and programs written from a material's flag word and its texture
// units' flag words. The texts are exact: generated programs are cached by name and shared.
#include "Kr8_Shader.h"

#include "Kr8_Cache.h"
#include "Kr8_Lettore.h"
#include "Kr8_Materiale.h"

#include "KQ_Log.h"

#include <cstdarg>
#include <cstring>

namespace {

int modo_parametri(uint32_t u)
{
    // Bits 28 to 30 hold a mode from 0 to 7: 0x30000000 gives 3, and bit 31 is masked off.
    return static_cast<int>((u >> 28) & 7);
}

std::string formatta(const char* formato, ...) __attribute__((format(printf, 1, 2)));
std::string formatta(const char* formato, ...)
{
    // Results are cut at 255 characters, so long fixed texts are appended directly and short
    // pieces with numbers come through here.
    char buffer[256];
    std::va_list argomenti;
    va_start(argomenti, formato);
    std::vsnprintf(buffer, sizeof buffer, formato, argomenti);
    va_end(argomenti);
    return buffer;
}

// The derived unit indices of a generated program (-1 when no unit qualifies).
struct indici_unita {
    // Each index ends on the last unit that qualifies, because later units overwrite earlier ones.
    int L = -1, P = -1, S = -1, E = -1, K1 = -1, K3 = -1, G = -1;
    bool acqua = false, normale = false, specularita = false, opacita = false, emissione = false;

    indici_unita(int n, const uint32_t* U)
    {
        for (int i = 0; i < n; ++i) {
            const uint32_t u = U[i];
            // L is the last unit that passo_unita will handle, the point where splat layers are
            // folded into the colour. For the units colour, colour, shadow map it is 1.
            if (!(u & (UNITA_COORDTEX_SHADOWMAP | UNITA_RGBA_ENVMAP)))
                L = i;
            if (u & UNITA_RGBA_PARALLAXGLOBALE)
                P = i;
            if (u & UNITA_COORDTEX_SHADOWMAP)
                S = i;
            if (u & UNITA_RGBA_ENVMAP)
                E = i;
            if (modo_parametri(u) == 1)
                K1 = i;
            if (modo_parametri(u) == 3)
                K3 = i;
            if (u & UNITA_TANGENTE_OBJPLANE)
                G = i;
            // These flags tell whether a unit of the kind exists at all; they decide which
            // variables the texts declare.
            acqua = acqua || (u & UNITA_ANIMAZIONE_ACQUA);
            normale = normale || (u & UNITA_RGB_NORMALE);
            specularita = specularita || (u & UNITA_ALFA_SPECULARITA);
            opacita = opacita || (u & UNITA_ALFA_OPACITA);
            emissione = emissione || (u & UNITA_ALFA_EMISSIONE);
        }
    }
};

// Writes the vertex stage: position, a tangent frame, one coordinate set per unit, then the light,
// sky and eye vectors turned into that frame for the fragment stage. The varyings declared here
// must match those in testo_frammenti.
void testo_vertici(uint32_t F, int n, const uint32_t* U, const indici_unita& k, std::string& v)
{
    const bool billboard = F & MAT_BILLBOARD;
    // The uniform names are the ones compila looks up and attiva fills.
    if (billboard)
        v += "uniform float Kr8_SenBillboard;\nuniform float Kr8_CosBillboard;\n\n";
    if (k.acqua)
        v += "uniform int Kr8_Tempo32k;\n\n";
    v += "varying vec4 PosLuce_0;\n";
    v += "varying vec4 PosCielo;\nvarying vec4 PosOss;\n\nvoid main()\n{\n\tvec4 t;\n\tvec3 n;\n\tvec3 l;\n\tvec3 o;\n"
         "\tvec3 Normale;\n\tvec3 Tangente;\n\tvec3 Bitangente;\n";
    if (k.acqua)
        v += "\tint v1 = Kr8_Tempo32k;\n";
    v += "\tfloat val;\n\n";
    // On a billboard gl_Normal.y is a sideways offset, not part of a direction: the vertex moves
    // along l by that amount, and n is built at right angles to l. With sine 0 and cosine 1, l is
    // (1, 0, 0) and n is (0, 0, 1).
    if (!billboard)
        v += "\tgl_Position = ftransform();\n\tt = gl_ModelViewMatrix * gl_Vertex;\n\tn = gl_NormalMatrix * gl_Normal;\n\n";
    else
        v += "\tl = vec3(Kr8_CosBillboard, 0.0, Kr8_SenBillboard);\n\tn = vec3(-Kr8_SenBillboard, 0.0, Kr8_CosBillboard);\n"
             "\n\tt = gl_Vertex;\n\tl *= gl_Normal.y;\n\tt.xyz += l;\n\tn = gl_NormalMatrix * n;\n"
             "\tt = gl_ModelViewMatrix * t;\n\tgl_Position = gl_ProjectionMatrix * t;\n\n";
    v += "\tNormale = normalize(n);\n";

    // Squares up a rough tangent. With Normale (0, 0, 1) and Tangente (1, 0, 0.5), Bitangente
    // becomes (0, -1, 0) and Tangente (1, 0, 0). The result needs a unit Normale and a tangent not
    // parallel to it.
    const char* const bitangente =
        "\tBitangente = normalize(cross(Tangente, Normale));\n\tTangente = cross(Normale, Bitangente);\n\n";
    // The first source that applies wins: a unit's object plane, then the axis derived from the
    // normal, then the second coordinate set, then a fallback.
    if (k.G >= 0) {
        v += formatta("\tTangente = gl_NormalMatrix * gl_ObjectPlaneS[%d].xyz;\n", k.G);
        v += bitangente;
    } else if (F & MAT_TANGENTE_DANORMALE) {
        // Picks a helper axis that is not parallel to the normal, as their cross product would be
        // zero. A normal of (0, 1, 0) gives val 1 and the x axis; one of (1, 0, 0) gives val 0 and
        // the y axis.
        v += "\tval = dot(gl_Normal, vec3(0.0, 1.0, 0.0));\n\tval = step(0.9, abs(val));\n"
             "\to = mix(vec3(0.0, 1.0, 0.0), vec3(1.0, 0.0, 0.0), val);\n\tBitangente = gl_NormalMatrix * o;\n"
             "\tTangente = normalize(cross(Bitangente, Normale));\n\tBitangente = cross(Tangente, Normale);\n\n";
    } else if (F & MAT_TANGENTE_EXTRA1) {
        v += "\tTangente = gl_NormalMatrix * gl_MultiTexCoord1.xyz;\n";
        v += bitangente;
    } else {
        // At right angles to Normale when that faces the viewer, (0, 0, 1); otherwise an
        // approximation that the bitangente lines correct.
        v += "\tTangente = vec3(1.0, 0.0, -Normale.x);\n";
        v += bitangente;
    }

    for (int i = 0; i < n; ++i) {
        const uint32_t u = U[i];
        // A unit gets one coordinate source, the first match in this chain, so the order of the
        // tests is the priority when several flags are set.
        if (u & UNITA_COORDTEX_OBJPLANE) {
            v += formatta("\tgl_TexCoord[%d].s = dot(gl_Vertex, gl_ObjectPlaneS[%d]);\n", i, i);
            v += formatta("\tgl_TexCoord[%d].t = dot(gl_Vertex, gl_ObjectPlaneT[%d]);\n\n", i, i);
        } else if (u & UNITA_COORDTEX_MOLTOBJPLANE) {
            v += formatta("\tgl_TexCoord[%d].st = gl_MultiTexCoord0.st * gl_ObjectPlaneS[%d].st;\n\n", i, i);
        } else if (u & UNITA_COORDTEX_EXTRA1) {
            v += formatta("\tgl_TexCoord[%d].st = gl_MultiTexCoord1.st;\n\n", i);
        } else if (u & UNITA_COORDTEX_SPHEREMAP) {
            // Sphere mapping from the reflected eye ray. A surface facing the viewer reflects to
            // (0, 0, 1), val is 2 * sqrt(4) = 4, and both coordinates are 0.5, the centre of the
            // map.
            v += "\to = normalize(t.xyz);\n\to = reflect(o, Normale);\n"
                 "\tval = 2.0 * sqrt(o.x * o.x + o.y * o.y + (o.z + 1.0) * (o.z + 1.0));\n";
            v += formatta("\tgl_TexCoord[%d].s = o.x / val + 0.5;\n\tgl_TexCoord[%d].t = o.y / val + 0.5;\n\n", i, i);
        } else if (u & UNITA_COORDTEX_SHADOWMAP) {
            // These planes are applied to t, the eye-space position, unlike the object planes
            // above, which take gl_Vertex. The q part is kept for the divide in testo_frammenti.
            v += formatta("\tgl_TexCoord[%d].s = dot(t, gl_ObjectPlaneS[%d]);\n", i, i);
            v += formatta("\tgl_TexCoord[%d].t = dot(t, gl_ObjectPlaneT[%d]);\n", i, i);
            v += formatta("\tgl_TexCoord[%d].p = dot(t, gl_ObjectPlaneR[%d]);\n", i, i);
            v += formatta("\tgl_TexCoord[%d].q = dot(t, gl_ObjectPlaneQ[%d]);\n\n", i, i);
        } else if (u & UNITA_ANIMAZIONE_ACQUA) {
            // Packs two drifting layers into one vec4: st moves with the time, pq moves against it
            // at half scale. The time wraps at 32768, where n is (4, 8) and half of it (2, 4):
            // whole numbers, so a repeating texture shows no jump. n is free as scratch because
            // Normale has already been taken from it.
            v += "\tn.s = (float(v1) / 8192.0);\n\tn.t = (float(v1) / 4096.0);\n";
            v += formatta("\to.s = dot(gl_Vertex, gl_ObjectPlaneS[%d]);\n\to.t = dot(gl_Vertex, gl_ObjectPlaneT[%d]);\n\n",
                          i, i);
            v += formatta("\tgl_TexCoord[%d].s = n.s + o.s;\n\tgl_TexCoord[%d].t = n.t + o.t;\n", i, i);
            v += formatta("\tgl_TexCoord[%d].p = 0.5 * (o.s - n.s);\n\tgl_TexCoord[%d].q = 0.5 * (o.t - n.t);\n\n", i, i);
        } else {
            v += formatta("\tgl_TexCoord[%d].st = gl_MultiTexCoord0.st;\n\n", i);
        }
    }

    v += "\to = -t.xyz;\n\n";
    // The length of the normal serves as a shade factor for the vertex, so meshes may carry
    // normals shorter than 1. A billboard uses gl_Normal for its offset and takes 1.0.
    v += billboard ? "\tval = 1.0;\n" : "\tval = length(gl_Normal);\n";
    v += "\tl = normalize(gl_LightSource[0].position.xyz);\n";
    v += "\tPosLuce_0.s = dot(l, Tangente);\n\tPosLuce_0.t = dot(l, Bitangente);\n\tPosLuce_0.p = dot(l, Normale);\n";
    // With val 0.25 and an emission alpha of 0.5, the factor is 0.25 - 0.5 + 1 = 0.75 here and
    // 0.25 + 0.5 = 0.75 for the sky.
    v += "\tPosLuce_0.q = clamp(val - gl_FrontMaterial.emission.a + 1.0, 0.0, 1.0);\n";
    v += "\n\tl = normalize(gl_LightSource[1].position.xyz);\n";
    // PosOss.q carries the eye-space depth, negative in front of the viewer, which the fog
    // exponent relies on.
    v += "\tPosCielo.s = dot(l, Tangente);\n\tPosCielo.t = dot(l, Bitangente);\n\tPosCielo.p = dot(l, Normale);\n"
         "\tPosCielo.q = clamp(val + gl_FrontMaterial.emission.a, 0.0, 1.0);\n\n"
         "\tPosOss.s = dot(o, Tangente);\n\tPosOss.t = dot(o, Bitangente);\n\tPosOss.p = dot(o, Normale);\n"
         "\tPosOss.q = t.z;\n\n}\n\n";
}

// What the fragment text has set so far.
struct stato_frammenti {
    // GLSL locals start undefined, so the first unit to write a value must assign it and later
    // ones combine with it; these flags tell the two cases apart.
    bool colore = false, normale = false, spec = false, trasp = false, emis = false;
    int splat = -1;   // the splat unit, -1 before one is seen
};

std::string scala_parallasse(const indici_unita& k)
{
    // The scale comes from the R plane of unit K1, or is 0.05. Callers then multiply by height -
    // 0.5: an o.s of 0.6 and a height of 1.0 shift s by 0.6 * 0.05 * 0.5 = 0.015, and a height of
    // 0.5 shifts nothing.
    if (k.K1 >= 0)
        return formatta("\tl.st = o.st * gl_ObjectPlaneR[%d].st;\n", k.K1);
    return "\tl.st = o.st * 0.05;\n";
}

// Sets one of the masks Spec, Trasp or Emis from the unit's alpha.
void maschera(std::string& f, const char* nome, bool& impostata, bool unita_splat)
{
    // On the splat unit itself c.a has just been set to 4 * alpha + 1, so the mask uses the top
    // quarter of the alpha: 0.9 gives 4.6 - 4 = 0.6, and 0.75 or less gives 0.
    if (unita_splat)
        f += formatta("\t%s = clamp(c.a - 4.0, 0.0, 1.0);\n", nome);
    else if (impostata)
        f += formatta("\t%s *= d.a;\n", nome);
    else
        f += formatta("\t%s = d.a;\n", nome);
    impostata = true;
}

// Appends the lines for one colour, normal or mask unit. In the generated text d is the sample,
// c.rgb the colour so far, s the splat layers, and c.a counts down the layers once a splat unit
// has been seen. The blocks below depend on their order, as several of them change d or c.a.
void passo_unita(int i, uint32_t u, const indici_unita& k, stato_frammenti& st, std::string& f)
{
    const std::string T = campionatore_integrato(u, i);
    const char* t = T.c_str();
    // Taken before this unit can become the splat unit, so the splat unit writes the base colour
    // and the units after it write layers.
    const bool splat_prima = st.splat >= 0;

    f += "\n";
    if (u & UNITA_ALFA_BUMPMAP) {
        f += formatta("\tval = texture2D(%s, gl_TexCoord[%d].st).a;\n", t, i);
        f += scala_parallasse(k);
        f += "\tl.st *= val - 0.5;\n";
        f += formatta("\td = texture2D(%s, gl_TexCoord[%d].st + l.st);\n", t, i);
    } else if (k.P >= 0) {
        // Uses the offset left in l by testo_frammenti, which must therefore emit it before the
        // units.
        f += formatta("\td = texture2D(%s, gl_TexCoord[%d].st + l.st);\n", t, i);
    } else if (u & UNITA_ANIMAZIONE_ACQUA) {
        // Half of the first layer plus the second, less 0.25: two flat samples of 0.5 give 0.25 +
        // 0.5 - 0.25 = 0.5, still a flat normal.
        f += formatta("\td = texture2D(%s, gl_TexCoord[%d].st);\n\td *= 0.5;\n", t, i);
        f += formatta("\td += texture2D(%s, gl_TexCoord[%d].pq);\n\td.rgb -= vec3(0.25);\n", t, i);
    } else {
        f += formatta("\td = texture2D(%s, gl_TexCoord[%d].st);\n", t, i);
    }

    if ((u & UNITA_RGB_NORMALE) || i == k.P) {
        // The vector is not doubled to the -1 to 1 range because testo_frammenti normalizes it
        // after the last unit.
        f += "\tn = d.rgb - vec3(0.5);\n";
        st.normale = true;
        if (splat_prima)
            f += "\tval = clamp(c.a, 0.0, 1.0);\n\tn.xy *= val;\n\ts = mix(s, vec4(0.5), val);\n";
    }
    if ((u & UNITA_RGB_SOMMACOLORE) && !splat_prima) {
        // Colours are squared on reading and testo_frammenti takes the square root at the end, an
        // approximate gamma: 0.5 becomes 0.25, then 0.5 again. A second colour is added here, not
        // multiplied.
        f += st.colore ? "\td *= d;\n\tc += d;\n" : "\tc = d * d;\n";
        st.colore = true;
    }
    // One mix map holds three layers, in red, green and blue, and each uses up one step of c.a.
    // The last step is left to the alpha layer below or to the end of the unit.
    if ((u & UNITA_RGB_MIXMAP) && splat_prima)
        f += "\tval = clamp(c.a, 0.0, 1.0);\n\ts = mix(s, vec4(d.r), val);\n\tc.a -= 1.0;\n"
             "\tval = clamp(c.a, 0.0, 1.0);\n\ts = mix(s, vec4(d.g), val);\n\tc.a -= 1.0;\n"
             "\tval = clamp(c.a, 0.0, 1.0);\n\ts = mix(s, vec4(d.b), val);\n";
    if (u & UNITA_ALFA_COLORE) {
        if (splat_prima) {
            if (u & UNITA_RGB_MIXMAP)
                f += "\tc.a -= 1.0;\n";
            f += "\tval = clamp(c.a, 0.0, 1.0);\n";
            f += "\ts = mix(s, vec4(d.a), val);\n";
        } else {
            // Doubling before squaring makes 0.5 the neutral value: (0.5 + 0.5) squared is 1 and
            // leaves the colour unchanged.
            f += st.colore ? "\td.a += d.a;\n\td.a *= d.a;\n\tc *= d.a;\n" : "\tc = vec4(d.a * d.a);\n";
            st.colore = true;
        }
    }
    if (u & UNITA_RGBA_BLENDING) {
        // The alpha goes into val first, because squaring d changes its alpha too.
        f += st.colore ? "\tval = d.a;\n\td *= d;\n\tc = mix(c, d, val);\n" : "\tc = d * d;\n";
        st.colore = true;
    }
    if (u & (UNITA_RGB_COLORE | UNITA_ALFA_SPLATMAP)) {
        if (splat_prima) {
            f += "\tval = clamp(c.a, 0.0, 1.0);\n\ts = mix(s, d, val);\n";
        } else {
            f += st.colore ? "\td += d;\n\td *= d;\n\tc *= d;\n" : "\tc = d * d;\n";
            st.colore = true;
        }
    }
    if (u & UNITA_ALFA_SPLATMAP) {
        // Must follow the base colour, which writes all four parts of c. An alpha of 0.4 gives
        // 2.6, so the next three layers get weights 1, 1 and 0.6 and later ones 0. The 0.5 in s is
        // the neutral start.
        f += "\tc.a = 4.0 * d.a + 1.0;\n\ts = vec4(0.5);\n";
        st.splat = i;
    }
    const bool unita_splat = st.splat == i;
    if (u & UNITA_ALFA_SPECULARITA)
        maschera(f, "Spec", st.spec, unita_splat);
    if (u & UNITA_ALFA_OPACITA)
        maschera(f, "Trasp", st.trasp, unita_splat);
    if (u & UNITA_ALFA_EMISSIONE)
        maschera(f, "Emis", st.emis, unita_splat);
    if (st.splat >= 0) {
        // Units after the splat unit use up one step each, whatever they hold. The last unit
        // instead folds s into the colour, doubled and squared so that a layer value of 0.5
        // changes nothing.
        if (i != k.L) {
            if (!unita_splat)
                f += "\tc.a -= 1.0;\n";
        } else {
            f += "\ts += s;\n\ts *= s;\n\tc *= s;\n";
        }
    }
}

// Writes the fragment stage: declarations, the units in order, then sky light, direct light with
// shadow, specular, reflection, emission and fog. The GLSL variables are reused between steps, so
// a line cannot be moved without checking who last wrote val, l, c or s.
void testo_frammenti(uint32_t F, int n, const uint32_t* U, const indici_unita& k, std::string& f)
{
    for (int i = 0; i < n; ++i) {
        // The shadow map needs the shadow sampler type, since shadow2D accepts no other.
        f += (U[i] & UNITA_COORDTEX_SHADOWMAP) ? "uniform sampler2DShadow " : "uniform sampler2D ";
        f += campionatore_integrato(U[i], i);
        f += ";\n";
    }
    f += "varying vec4 PosLuce_0;\n";
    f += "varying vec4 PosCielo;\nvarying vec4 PosOss;\n\nvoid main()\n{\n\tvec3 l;\n\tvec3 o;\n\tvec4 c;\n\tvec4 d;\n"
         "\tvec4 s;\n";
    // Declared under the same conditions in which passo_unita writes n; a mismatch would break the
    // compile.
    if (k.normale || k.P >= 0)
        f += "\tvec3 n;\n";
    if (k.S >= 0)
        f += "\tfloat Ombra;\n";
    if (k.specularita)
        f += "\tfloat Spec;\n";
    stato_frammenti st;
    if (F & MAT_ALFAOPACITA) {
        f += "\tfloat Trasp = gl_FrontMaterial.ambient.a;\n";
        // Trasp already has a value here, so opacity units multiply it instead of assigning it.
        st.trasp = true;
    } else if (k.opacita) {
        f += "\tfloat Trasp;\n";
    }
    if (k.emissione)
        f += "\tfloat Emis;\n";
    f += "\tfloat val;\n\n\to = normalize(PosOss.stp);\n";
    if (k.P >= 0) {
        // The height is read at the unshifted coordinate, and the resulting l.st then serves the
        // units that follow.
        f += formatta("\tval = texture2D(%s, gl_TexCoord[%d].st).a;\n", campionatore_integrato(U[k.P], k.P).c_str(),
                      k.P);
        f += scala_parallasse(k);
        f += "\tl.st *= val - 0.5;\n";
    }

    for (int i = 0; i < n; ++i)
        if (!(U[i] & (UNITA_COORDTEX_SHADOWMAP | UNITA_RGBA_ENVMAP)))
            passo_unita(i, U[i], k, st, f);

    // Tested on st.trasp because Trasp may not be declared at all without it.
    if ((F & MAT_STENCIL) && st.trasp)
        f += "\n\tif(Trasp < 0.6) discard;\n\n";
    if (k.E >= 0) {
        f += formatta("\n\ts = texture2D(%s, gl_TexCoord[%d].st);\n", campionatore_integrato(U[k.E], k.E).c_str(), k.E);
        f += "\ts *= s;\n";
    }
    // Without a normal map the surface normal is (0, 0, 1) in the tangent frame, so the dot
    // product is simply l.p.
    if (st.normale)
        f += "\n\tn = normalize(n);\n\n\tl = normalize(PosCielo.stp);\n\tval = dot(l, n);\n";
    else
        f += "\n\tl = normalize(PosCielo.stp);\n\tval = l.p;\n";
    // The splat count in c.a is finished by now, so the part is reused as a sky weight: val -1
    // gives 0, 0 gives 0.5 and 1 gives 1. It is inverted below to weight the reflection later.
    f += "\tc.a = 0.5 + (val * 0.5);\n";
    f += "\td = gl_LightSource[1].ambient;\n";
    f += "\td += gl_LightSource[1].diffuse * c.a;\n";
    f += "\tc.a = 1.0 - c.a;\n";
    // Without an environment map, s is made from the sky light itself.
    if (k.E < 0) {
        f += "\ts = gl_LightSource[1].diffuse;\n";
        f += "\ts *= smoothstep(-1.0, 1.0, val * gl_FrontMaterial.shininess);\n";
        f += "\ts += gl_LightSource[1].ambient;\n";
    }
    f += "\td *= PosCielo.q;\n";

    if (k.S < 0) {
        f += "\n\tl = normalize(PosLuce_0.stp);\n";
        f += "\tval = ";
    } else {
        f += formatta("\n\tl = gl_TexCoord[%d].stp / gl_TexCoord[%d].q;\n", k.S, k.S);
        // The comparison is read from alpha, so the depth texture has to return it there.
        f += formatta("\tOmbra = shadow2D(%s, l).a;\n", campionatore_integrato(U[k.S], k.S).c_str());
        // Fades the shadow out towards the high s edge of the map: at l.s 0.95 smoothstep adds
        // 0.5. The emission alpha is the lowest value a shadow can reach.
        f += "\tOmbra += smoothstep(0.9, 1.0, l.s);\n\tOmbra = clamp(Ombra, gl_FrontMaterial.emission.a, 1.0);\n";
        f += "\n\tl = normalize(PosLuce_0.stp);\n";
        if (F & MAT_OMBREGGIANTE)
            f += "\tOmbra *= smoothstep(-0.05, 0.05, l.p);\n";
        // The line is left open here, as in the branch above, and the next block completes it.
        f += "\tval = Ombra * ";
    }
    if (F & MAT_ALTLUCEDIFFUSA)
        f += st.normale ? "min(dot(l, n) + 1.0, 1.0);\n" : "min(l.p + 1.0, 1.0);\n";
    else
        f += st.normale ? "max(dot(l, n), 0.0);\n" : "max(l.p, 0.0);\n";

    f += "\tval *= PosLuce_0.q;\n";
    f += "\td += gl_LightSource[0].diffuse * val;\n";
    f += st.normale ? "\n\tl = normalize(l + o);\n\tval = max(dot(l, n), 0.0);\n"
                    : "\n\tl = normalize(l + o);\n\tval = max(l.p, 0.0);\n";
    f += "\tval = 0.25 * pow(val, gl_FrontMaterial.shininess);\n";
    f += "\tval *= PosLuce_0.q;\n";
    f += "\tval *= gl_FrontMaterial.shininess;\n";
    if (k.S >= 0)
        f += "\tval *= Ombra;\n";
    f += "\ts += gl_LightSource[0].specular * val;\n";
    f += "\n\td *= gl_FrontMaterial.diffuse;\n";
    if (st.spec)
        f += "\ts *= Spec;\n\tc.a *= Spec;\n";
    // Multiplies by the square because the colour is still squared: a Trasp of 0.5 gives 0.25,
    // whose root is 0.5. The specular part is added afterwards and is not dimmed.
    if (st.trasp && (F & MAT_PREMOLTALFA))
        f += "\tval = Trasp * Trasp;\n\td *= val;\n";
    // This share of the specular is added before the colour multiplies d and so is tinted; the
    // share weighted by specular.a comes after and is not.
    f += "\td += s * gl_FrontMaterial.specular;\n";
    if (st.colore)
        f += "\td *= c;\n";
    // The constant 1.0 is split across this line and the next. The fifth power makes the
    // reflection weight 0 when the surface faces the eye and strongest at grazing angles.
    f += "\td += s * gl_FrontMaterial.specular.a;\n\n\tval = clamp(1.";
    f += st.normale ? "0 - dot(o, n), 0.0, 1.0);\n" : "0 - o.p, 0.0, 1.0);\n";
    f += "\tc.a *= gl_FrontMaterial.diffuse.a;\n\tc.a *= PosCielo.q;\n\tval = c.a * pow(val, 5.0);\n\td = mix(d, s, val);\n";
    // Overwrites or scales c, so it must stay after the colour has been applied to d.
    if (F & (MAT_EMISSIVO | MAT_SOMMAEMISSIONE)) {
        f += (st.colore && (F & MAT_EMISSIVO)) ? "\n\tc *= gl_FrontMaterial.emission;\n"
                                             : "\n\tc = gl_FrontMaterial.emission;\n";
        if (k.K3 >= 0)
            f += formatta("\tc *= gl_ObjectPlaneR[%d];\n", k.K3);
        if (st.emis)
            f += "\tc *= Emis;\n";
        f += "\td += c;\n";
    }
    // Depth is negative, so the weight drops with distance: -10 at density 0.1 gives exp(-1),
    // about 0.37 of the surface colour. The root is taken first, so the fog colour is mixed in
    // without being squared.
    f += "\n\tval = exp(PosOss.q * gl_Fog.density);\n\td.rgb = sqrt(d.rgb);\n\tc = mix(gl_Fog.color, d, val);\n";
    // The output alpha carries the specular mask in preference to the opacity.
    if (st.spec)
        f += "\tc.a = Spec;\n\n";
    else if (st.trasp)
        f += "\tc.a = Trasp;\n\n";
    else
        f += "\tc.a = 1.0;\n\n";
    f += "\tgl_FragColor = c;\n\n}\n\n";
}

// The four fixed programs.
const char* const vertici_solocolore = "void main()\n{\n\tgl_Position = ftransform();\n\tgl_FrontColor = gl_Color;\n}\n";
const char* const frammenti_solocolore = "void main()\n{\n\tgl_FragColor = gl_Color;\n}\n";
const char* const vertici_coloretexture =
    "void main()\n{\n\tgl_Position = ftransform();\n\tgl_TexCoord[0].st = gl_MultiTexCoord0.st;\n"
    "\tgl_FrontColor = gl_Color;\n}\n";
const char* const frammenti_coloretexture =
    "uniform sampler2D texture_0;\n\nvoid main()\n{\n\tvec4 d;\n\td = texture2D(texture_0, gl_TexCoord[0].st);\n"
    "\td *= gl_Color;\n\tgl_FragColor = d;\n}\n";
const char* const frammenti_texturestencil =
    "uniform sampler2D texture_0;\n\nvoid main()\n{\n\tvec4 d;\n\td = texture2D(texture_0, gl_TexCoord[0].st);\n"
    "\td *= gl_Color;\n\tif(d.a < 0.6) discard;\n\tgl_FragColor = d;\n}\n";
const char* const vertici_bbtexturestencil =
    "uniform float Kr8_SenBillboard;\nuniform float Kr8_CosBillboard;\n\nvoid main()\n{\n\tvec4 t;\n\tvec3 l;\n"
    "\tt = gl_Vertex;\n\tl = vec3(Kr8_CosBillboard, 0.0, Kr8_SenBillboard);\n\tl *= gl_Normal.y;\n\tt.xyz += l;\n"
    "\tt = gl_ModelViewMatrix * t;\n\tgl_Position = gl_ProjectionMatrix * t;\n"
    "\tgl_TexCoord[0].st = gl_MultiTexCoord0.st;\n\tgl_FrontColor = gl_Color;\n}\n";

// The cache name is fixed per program, so repeated requests return the shader already registered.
// n is 0 or 1, matching the one sampler name available.
shader3d* crea_fisso(const char* nome_cache, int n, const char* v, const char* f)
{
    static const char* const campionatori[] = {"texture_0"};
    try {
        return shader3d::crea_integrato(nome_cache, n, campionatori, v, f);
    } catch (...) {
        FALLISCI(nome_cache);
    }
}

}  // namespace

std::string nome_shader_integrato(uint32_t F, int n, const uint32_t* U)
{
    // The flags alone identify a program: F 0x5 with units 0x10 and 0x2 gives "intgr_5_10_2". The
    // order of the units counts. A change to the generated text that depends on anything else must
    // also enter this name.
    std::string nome = formatta("intgr_%x", F);
    for (int i = 0; i < n; ++i)
        nome += formatta("_%x", U[i]);
    return nome;
}

std::string campionatore_integrato(uint32_t u, int indice)
{
    // The first match wins, and the index keeps names distinct: a normal map at unit 2 is
    // "normalmap_2". Both the declarations in the text and the names handed to
    // imposta_campionatori come from here, so they agree.
    const char* base = "texture";
    if (u & UNITA_COORDTEX_SHADOWMAP)
        base = "SHADOWMAP";
    else if (u & UNITA_RGB_NORMALE)
        base = "normalmap";
    else if (u & UNITA_ALFA_SPLATMAP)
        base = "splatmap";
    else if (u & UNITA_RGBA_PARALLAXGLOBALE)
        base = "parallaxmap";
    else if (u & UNITA_RGBA_ENVMAP)
        base = "ENVIRONMAP";
    else if (u & UNITA_RGB_MIXMAP)
        base = "mixmap";
    return formatta("%s_%d", base, indice);
}

void genera_testo_integrato(uint32_t F, int n, const uint32_t* U, std::string& vertici, std::string& frammenti)
{
    // Worked out once and passed to both stages, so they agree on which unit plays which part.
    const indici_unita k(n, U);
    vertici.clear();
    frammenti.clear();
    testo_vertici(F, n, U, k, vertici);
    testo_frammenti(F, n, U, k, frammenti);
}

shader3d* shader3d::ottieni_integrato(const char* nome_richiesto, uint32_t F, int n, const uint32_t* U)
{
    // A name of "intgr" alone has no text after its prefix: it names a generated program.
    const char* resto = std::strlen(nome_richiesto) >= 6 ? nome_richiesto + 6 : "";
    // Matches by prefix after the first six characters. A name that matches none of the four fixed
    // programs leads to a generated one, chosen by F and U and not by the name.
    if (inizia_con(resto, "scheletro") || inizia_con(resto, "solocolore"))
        return crea_fisso("intgr_solocolore", 0, vertici_solocolore, frammenti_solocolore);
    if (inizia_con(resto, "coloretexture"))
        return crea_fisso("intgr_coloretexture", 1, vertici_coloretexture, frammenti_coloretexture);
    if (inizia_con(resto, "texturestencil"))
        return crea_fisso("intgr_texturestencil", 1, vertici_coloretexture, frammenti_texturestencil);
    if (inizia_con(resto, "bbtexturestencil"))
        return crea_fisso("intgr_bbtexturestencil", 1, vertici_bbtexturestencil, frammenti_texturestencil);

    try {
        // Checked before U is read and before the arrays of 16 below are filled; raising
        // massimo_campionatori above 16 needs larger arrays too.
        if (n < 0 || n > massimo_campionatori)
            FALLISCI("shader_integrato troppe texture");
    } catch (...) {
        FALLISCI("shader_integrato");
    }
    const std::string nome_cache = nome_shader_integrato(F, n, U);
    if (shader3d* s = cache_shader.trova(nome_cache.c_str()))
        return s;
    shader3d* s = new shader3d(nome_cache.c_str(), capacita_testo);
    std::string v, f;
    genera_testo_integrato(F, n, U, v, f);
    const char* nomi[16];
    // Holds the characters that nomi points to, so it has to live until imposta_campionatori has
    // copied them.
    std::string campionatori[16];
    for (int i = 0; i < n; ++i) {
        campionatori[i] = campionatore_integrato(U[i], i);
        nomi[i] = campionatori[i].c_str();
    }
    // The capacity is fixed here, not fitted to the text, so a long generated text can be refused
    // and the results are tested.
    if (!s->imposta_campionatori(n, nomi, true) || !s->imposta_testo_vertici(v.c_str()) ||
        !s->imposta_testo_frammenti(f.c_str())) {
        rilascia(s);
        FALLISCI("shader_integrato");
    }
    s->compila();
    cache_shader.registra(nome_cache.c_str(), s);
    return s;
}
