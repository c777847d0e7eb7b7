// GLSL sources of the renderer. Bodies only: the header line is added at compile time
// ("#version 330 core" on desktop; "#version 300 es" plus precision lines on phones), so every
// shader stays within the OpenGL ES 3.0 language: explicit attribute and output locations,
// texture(), no features past GLSL ES 3.00. Engine-private.
#pragma once

namespace engine::render::shaders {

inline constexpr const char* kDesktopHeader = "#version 330 core\n";
inline constexpr const char* kEsHeader = "#version 300 es\nprecision highp float;\nprecision highp int;\n";

// Meshes, instanced: per-instance model matrix (four columns), colour and parameters
// (x: dissolve threshold, y: 1 when the material dissolves).
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iParams;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
out vec4 vLocal;  // xyz: mesh position; w: dissolve threshold, or 2 for none
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec3 c0 = model[0].xyz;
    vec3 c1 = model[1].xyz;
    vec3 c2 = model[2].xyz;
    // Inverse transpose of rotation x scale without inverting: divide by the squared scale.
    vec3 invScale2 = vec3(1.0 / max(dot(c0, c0), 1e-12), 1.0 / max(dot(c1, c1), 1e-12),
                          1.0 / max(dot(c2, c2), 1e-12));
    vNormal = mat3(model) * (aNormal * invScale2);
    vUV = aUV;
    vColor = aColor * iColor;
    vLocal = vec4(aPosition, iParams.y > 0.5 ? iParams.x : 2.0);
    gl_Position = uViewProj * (model * vec4(aPosition, 1.0));
}
)";

inline constexpr const char* kMeshFragment = R"(
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
in vec4 vLocal;
uniform sampler2D uTexture;
uniform int uLit;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
layout(location = 0) out vec4 oColor;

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
    if (vLocal.w < 1.5) {
        // Materialises from the bottom up through noise: threshold <= 0 hides, >= 1 shows all.
        float n = 0.5 * clamp(vLocal.y + 0.5, 0.0, 1.0) + 0.5 * Noise(vLocal.xyz * 9.0);
        if (n > vLocal.w) discard;
    }
    vec4 c = texture(uTexture, vUV) * vColor;
    if (uLit == 1) {
        vec3 n = normalize(vNormal);
        float d = max(dot(n, -uLightDir), 0.0);
        c.rgb *= uAmbient + uLightColor * d;
    }
    oColor = c;
}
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

}  // namespace engine::render::shaders
