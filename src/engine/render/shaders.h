// GLSL sources of the renderer. Bodies only: the header line is added at compile time
// ("#version 330 core" on desktop; "#version 300 es" plus precision lines on phones), so every
// shader stays within the OpenGL ES 3.0 language: explicit attribute and output locations,
// texture(), no features past GLSL ES 3.00. Engine-private.
#pragma once

namespace engine::render::shaders {

inline constexpr const char* kDesktopHeader = "#version 330 core\n";
inline constexpr const char* kEsHeader = "#version 300 es\nprecision highp float;\nprecision highp int;\n";

// Meshes, instanced: per-instance model matrix (its top three rows: an affine transform), colour,
// parameters (x: dissolve threshold, 2 for none; yzw: 1 / the squared scale of each axis) and
// surface (x: gloss 0..1, yz: uv offset).
// Lit meshes are shaded in linear light: a key light with a shadow map (uLightViewProj), a
// sky-to-ground ambient by the normal's height, a soft highlight; the result goes back to sRGB.
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iRow0;
layout(location = 5) in vec4 iRow1;
layout(location = 6) in vec4 iRow2;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iParams;
layout(location = 9) in vec4 iSurface;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;  // orthographic: its w stays 1
uniform vec3 uEye;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
out vec4 vEye;     // xyz: towards the eye (unnormalised); w: gloss
out vec3 vShadow;  // the shadow map's uv and compared depth
#ifdef DISSOLVE
out vec4 vLocal;  // xyz: mesh position; w: dissolve threshold, or 2 for none
#endif
void main() {
    vec4 p = vec4(aPosition, 1.0);
    vec4 world = vec4(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p), 1.0);
    // Inverse transpose of rotation x scale without inverting: divide by the squared scale.
    vec3 n = aNormal * iParams.yzw;
    vNormal = vec3(dot(iRow0.xyz, n), dot(iRow1.xyz, n), dot(iRow2.xyz, n));
    vUV = aUV + iSurface.yz;
    vColor = aColor * iColor;
#ifdef DISSOLVE
    vLocal = vec4(aPosition, iParams.x);
#endif
    vEye = vec4(uEye - world.xyz, iSurface.x);
    // Linear in the world position, so interpolating it is exact; the bias is the depth's.
    vShadow = (uLightViewProj * world).xyz * 0.5 + vec3(0.5, 0.5, 0.5 - 0.0015);
    gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kMeshFragment = R"(
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
in vec4 vEye;
in vec3 vShadow;
#ifdef DISSOLVE
in vec4 vLocal;
#endif
uniform sampler2D uTexture;
uniform highp sampler2DShadow uShadowMap;
uniform int uLit;
uniform int uShadows;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;  // sky
uniform vec3 uGround;
layout(location = 0) out vec4 oColor;

// Gamma 2 both ways: close to sRGB and cheap on a software rasteriser.
vec3 ToLinear(vec3 c) { return c * c; }
vec3 ToSrgb(vec3 c) { return sqrt(clamp(c, 0.0, 1.0)); }
// One compared tap; the map's linear filter blends the four texels around it.
float Lightness() {
    if (uShadows == 0) return 1.0;
    if (vShadow.z >= 0.9985) return 1.0;
    return texture(uShadowMap, vShadow);
}

float Hash(vec3 p) {
    p = fract(p * 0.3183099 + vec3(0.71, 0.113, 0.419));
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
float Noise(vec3 x) {
    vec3 i = floor(x);
    vec3 f = fract(x);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(mix(Hash(i), Hash(i + vec3(1, 0, 0)), f.x),
                   mix(Hash(i + vec3(0, 1, 0)), Hash(i + vec3(1, 1, 0)), f.x), f.y),
               mix(mix(Hash(i + vec3(0, 0, 1)), Hash(i + vec3(1, 0, 1)), f.x),
                   mix(Hash(i + vec3(0, 1, 1)), Hash(i + vec3(1, 1, 1)), f.x), f.y), f.z);
}

void main() {
#ifdef DISSOLVE
    // Only dissolving materials use this variant: a shader that may discard loses the early depth
    // test, which the software rasteriser leans on for stacked notes.
    if (vLocal.w < 1.5) {
        // Materialises from the bottom up through noise: threshold <= 0 hides, >= 1 shows all.
        float n = 0.5 * clamp(vLocal.y + 0.5, 0.0, 1.0) + 0.5 * Noise(vLocal.xyz * 9.0);
        if (n > vLocal.w) discard;
    }
#endif
    vec4 c = texture(uTexture, vUV) * vColor;
    if (uLit == 1) {
        vec3 n = normalize(vNormal);
        vec3 l = -uLightDir;
        float d = max(dot(n, l), 0.0);
        float lit = d > 0.0 ? Lightness() : 0.0;
        vec3 ambient = mix(uGround, uAmbient, n.y * 0.5 + 0.5);
        vec3 base = ToLinear(c.rgb);
        vec3 light = base * (ambient + uLightColor * (d * lit));
        if (vEye.w > 0.0) {
            vec3 h = normalize(l + normalize(vEye.xyz));
            float sh = max(dot(n, h), 0.0);
            sh *= sh;
            sh *= sh;
            sh *= sh;
            sh *= sh;  // ^16
            light += uLightColor * (sh * vEye.w * lit * 0.6);
        }
        c.rgb = ToSrgb(light);
    }
    oColor = c;
}
)";

// The shadow map's depth: instanced meshes seen from the light.
inline constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 iRow0;
layout(location = 5) in vec4 iRow1;
layout(location = 6) in vec4 iRow2;
uniform mat4 uViewProj;
void main() {
    vec4 p = vec4(aPosition, 1.0);
    gl_Position = uViewProj * vec4(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p), 1.0);
}
)";

inline constexpr const char* kDepthFragment = R"(
layout(location = 0) out vec4 oColor;
void main() { oColor = vec4(1.0); }
)";

// Sprites, particles, the interface and the overlay: positioned, coloured, textured triangles.
inline constexpr const char* kQuadVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUV;
uniform mat4 uMatrix;
out vec4 vColor;
out vec2 vUV;
void main() {
    vColor = aColor;
    vUV = aUV;
    gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kQuadFragment = R"(
in vec4 vColor;
in vec2 vUV;
uniform sampler2D uTexture;
layout(location = 0) out vec4 oColor;
void main() {
    oColor = texture(uTexture, vUV) * vColor;
}
)";

// The sky behind the scene: the vertex colours' gradient alone, with no texture read (a
// full-screen pass, where every sample costs the software rasteriser).
inline constexpr const char* kSkyFragment = R"(
in vec4 vColor;
in vec2 vUV;
layout(location = 0) out vec4 oColor;
void main() { oColor = vColor; }
)";

// The screen pass's anti-aliasing, drawn while scaling it up to the output: where the luma
// changes sharply, the pixel is blended along the edge (a light form of fast approximate
// anti-aliasing); flat areas take one sample.
inline constexpr const char* kEdgeSmoothFragment = R"(
in vec4 vColor;
in vec2 vUV;
uniform sampler2D uTexture;
uniform vec2 uTexel;
layout(location = 0) out vec4 oColor;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    vec3 m = texture(uTexture, vUV).rgb;
    vec3 nw = texture(uTexture, vUV + vec2(-0.5, 0.5) * uTexel).rgb;
    vec3 ne = texture(uTexture, vUV + vec2(0.5, 0.5) * uTexel).rgb;
    vec3 sw = texture(uTexture, vUV + vec2(-0.5, -0.5) * uTexel).rgb;
    vec3 se = texture(uTexture, vUV + vec2(0.5, -0.5) * uTexel).rgb;
    float lm = Luma(m), lnw = Luma(nw), lne = Luma(ne), lsw = Luma(sw), lse = Luma(se);
    float lo = min(lm, min(min(lnw, lne), min(lsw, lse)));
    float hi = max(lm, max(max(lnw, lne), max(lsw, lse)));
    if (hi - lo < max(0.04, hi * 0.12)) {
        oColor = vec4(m, 1.0);
        return;
    }
    // On an edge: the centre blended with the four taps around it (each the mean of four texels),
    // which is already read; no further taps (each costs the software rasteriser dearly).
    oColor = vec4(mix(m, 0.25 * (nw + ne + sw + se), 0.6), 1.0);
}
)";

}  // namespace engine::render::shaders
