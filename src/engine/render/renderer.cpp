// The frame's drawing: GPU caches of meshes and textures, the shadow map of the key light, the
// background gradient, the instanced mesh pass, the transparent pass (meshes and sprites back
// to front), the multisample resolve and render-scale blit, the interface and the overlays.
#include "engine/render/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <unordered_map>

#include "engine/render/context.h"
#include "engine/render/shaders.h"
#include "engine/render/views.h"
#include "engine/world_internal.h"
#include "platform/application.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/particles.h"
#include "platform/reflect.h"
#include "platform/ui.h"

namespace engine::render {

namespace {

// ---- GPU caches ----------------------------------------------------------------------------------

struct MeshVertex {
    // Interleaved and tightly packed: 12 + 12 + 8 + 4 = 36 bytes a vertex. UploadMesh describes
    // these fields to attributes 0 to 3 by their offsets, so a new field needs a pointer there as
    // well.
    float position[3];
    float normal[3];
    float uv[2];
    std::uint8_t color[4];
};

// What the mesh shaders read per instance (see shaders.h): six attributes, 4 to 9.
struct Instance {
    // Stored row by row, rows[r * 4 + c], and read as three four-component attributes. The bottom
    // row of an affine matrix is constant, so it is not sent.
    float rows[12];  // the model matrix's top three rows
    float color[4];
    float params[4];  // dissolve threshold (2: none), 1 / squared scale per axis
    // Gloss, then the texture offset's x and y; the last component is unused and set to 0.
    float surface[4];
};
// Three matrix rows, colour, params and surface make six. UploadMesh enables this range on each
// vertex array and PointInstances fills it, so both depend on these two numbers.
constexpr GLuint kFirstInstanceAttribute = 4, kInstanceAttributes = 6;

// One slot of Gpu::meshes. A mesh remembers its slot as gpuHandle, which is the index plus one so
// that 0 can mean none. The weak owner does not keep the mesh alive but tells when it has died,
// which the raw pointer alone cannot, since a later mesh may get the same address.
struct GpuMesh {
    std::weak_ptr<Mesh> owner;
    const Mesh* mesh = nullptr;
    std::uint32_t version = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    Vector3 centre{};  // bounding sphere in mesh units, for culling
    float radius = 0;
    float yMin = 0, yMax = 0;  // height range in mesh units
};

// Uses the same slot and handle scheme as GpuMesh. The framebuffer and depth buffer are made only
// for render textures and stay 0 for the others.
struct GpuTexture {
    std::weak_ptr<Texture> owner;
    const Texture* texture = nullptr;
    std::uint32_t version = 0;
    int width = 0, height = 0;
    FilterMode filter = FilterMode::Bilinear;
    bool repeat = false;
    GLuint tex = 0, fbo = 0, depth = 0;
    bool renderTarget = false;
};

// The colour is either a renderbuffer (EnsureTarget) or a texture (EnsureTextureTarget). The name
// that is not used stays 0, which ReleaseTarget skips.
struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    GLuint texture = 0;  // colour as a texture (the scaled pass, sampled by the edge smoothing)
    int width = 0, height = 0, samples = 0;
};

// One caster as drawn into the shadow map: its mesh (and which edit of it), range and place.
struct CasterKey {
    const Mesh* mesh = nullptr;
    std::uint32_t version = 0, first = 0, count = 0;
    float model[16] = {};
    bool operator==(const CasterKey& o) const {
        // The matrices are compared as bits, so 0 and -0 count as different; that costs one extra
        // redraw and never keeps an outdated map.
        return mesh == o.mesh && version == o.version && first == o.first && count == o.count &&
               std::memcmp(model, o.model, sizeof model) == 0;
    }
};

// The key light's depth from its side, and where it looks from. The map is kept while the
// light's view and every caster in it stay as they were drawn.
struct ShadowMap {
    GLuint fbo = 0, depth = 0;
    int size = 0;
    Matrix4x4 viewProj;
    bool valid = false;
    bool drawn = false;  // the depth holds `drawnViewProj` and `drawnCasters`
    Matrix4x4 drawnViewProj;
    std::vector<CasterKey> drawnCasters;
};

// A lit/unlit mesh program and its uniforms.
struct MeshShader {
    // A uniform that a variant does not use has location -1, and GL ignores writes to it, so the
    // code that sets uniforms needs no test per variant.
    GLuint program = 0;
    GLint viewProj = -1, texture = -1, lit = -1, lightDir = -1, lightColor = -1, ambient = -1, ground = -1,
          eye = -1, lightViewProj = -1, shadowMap = -1, shadows = -1;
};

// The renderer's GL names live here, and they mean something only in the context they were made
// in. Prepare fills in the programs and shared buffers, the caches grow as things are drawn, and
// ResetGpuObjects puts the whole struct back to its defaults, after which `ready` makes the next
// frame start over.
struct Gpu {
    bool ready = false;
    MeshShader mesh[2];  // [0] solid (early depth test), [1] dissolving (may discard)
    GLuint quadProgram = 0;
    GLint quadMatrix = -1, quadTexture = -1;
    GLuint skyProgram = 0;
    GLint skyMatrix = -1;
    GLuint depthProgram = 0;
    GLint depthViewProj = -1;
    GLuint smoothProgram = 0;
    GLint smoothMatrix = -1, smoothTexture = -1, smoothTexel = -1;
    ShadowMap shadow;
    Target msaa;  // the screen cameras' pass with multisampling
    // One buffer serves every instanced draw and is overwritten by each UploadInstances, so the
    // draws that read one upload have to be issued before the next.
    GLuint instanceVbo = 0;
    GLsizeiptr instanceCapacity = 0;
    GLuint quadVao = 0, quadVbo = 0;
    GLsizeiptr quadCapacity = 0;
    // Opaque white, bound wherever something is drawn without a texture of its own.
    GLuint white = 0;
    std::vector<GpuMesh> meshes;
    // Holds handles, index plus one, not indices; MeshFor takes the last one before it lets the
    // list grow.
    std::vector<std::uint32_t> freeMeshes;
    std::vector<GpuTexture> textures;
    std::vector<std::uint32_t> freeTextures;
    Target scaled;   // the screen cameras' pass below full resolution
    Target capture;  // readbacks
    long long frames = 0;
};

Gpu& G() {
    static Gpu g;
    return g;
}

LightSettings gLight;
FrameStats gStats;
PassTimes gPassTimes;
bool gTimePasses = false;
bool gPassWallClock = false;

// Adds the rendering thread's CPU time since the last mark to `pass` (waiting for the GPU
// first) while passes are timed: with a software rasteriser on this thread alone
// (LP_NUM_THREADS=0) that is all of the pass's work, and less disturbed by a busy machine than
// wall time; with its own threads, this thread's share (vertices, triangle setup, our code).
// On the wall clock instead, each pass's share of the frame, the rasteriser's threads included.
double ThreadMilliseconds() {
    timespec t{};
    clock_gettime(gPassWallClock ? CLOCK_MONOTONIC : CLOCK_THREAD_CPUTIME_ID, &t);
    // Seconds and nanoseconds both become milliseconds: 2 s and 500000000 ns give 2000 + 500 =
    // 2500.
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}
// Start sets the reference point and each Mark charges the time since the previous one to its
// pass, so a pass covers whatever runs between two marks. Moving a Mark moves work from one pass
// to another.
struct PassClock {
    double last = 0;
    void Start() {
        if (gTimePasses) last = ThreadMilliseconds();
    }
    void Mark(Pass pass) {
        if (!gTimePasses) return;
        // GL queues its work; without waiting here, the cost of this pass would show up in a later
        // one. The wait stalls the frame, so it happens only while passes are timed.
        glFinish();
        const double now = ThreadMilliseconds();
        // Added rather than assigned, because the passes of DrawView run once for every view of
        // the frame.
        gPassTimes[pass] += now - last;
        last = now;
    }
};
PassClock gClock;
std::function<void(int, int, std::vector<UIVertex>&)> gOverlay;
std::vector<std::function<void(int, int, std::vector<UIVertex>&)>> gMoreOverlays;

// The header goes in as a first string ahead of the body, so its defines are in force for the
// whole shader. A failed shader is returned all the same; the failure shows only in `errors`, or
// in the log when no string is given.
GLuint Compile(GLenum kind, const char* header, const char* body, std::string* errors) {
    GLuint s = glCreateShader(kind);
    const char* parts[2] = {header, body};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        if (errors)
            *errors += log;
        else
            Log::Error(std::string("renderer: shader does not compile: ") + log);
    }
    return s;
}

GLuint Link(const char* vs, const char* fs, const char* header = shaders::kDesktopHeader,
            std::string* errors = nullptr) {
    GLuint p = glCreateProgram();
    GLuint v = Compile(GL_VERTEX_SHADER, header, vs, errors),
           f = Compile(GL_FRAGMENT_SHADER, header, fs, errors);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting an attached shader only marks it; GL frees it together with the program, so callers
    // have just the program to delete. As in Compile, a program that failed to link is still
    // returned.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        if (errors)
            *errors += log;
        else
            Log::Error(std::string("renderer: program does not link: ") + log);
    }
    return p;
}

// Records the layout in whichever vertex array is bound, reading from whichever array buffer is
// bound, so both have to be bound first. The offsets start at byte 0: quads are uploaded to the
// front of that buffer.
void QuadAttributes() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(UIVertex),
                          reinterpret_cast<void*>(offsetof(UIVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UIVertex),
                          reinterpret_cast<void*>(offsetof(UIVertex, color)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(UIVertex),
                          reinterpret_cast<void*>(offsetof(UIVertex, uv0)));
}

// Needs a current context. It does its work once and returns at once on later frames, until
// ResetGpuObjects clears `ready`.
void Prepare() {
    Gpu& g = G();
    if (g.ready) return;
    for (int variant = 0; variant < 2; ++variant) {
        MeshShader& m = g.mesh[variant];
        // Both programs come from the same sources; the define alone tells them apart. They are
        // kept separate because a shader that may discard prevents the early depth test, which
        // solid meshes profit from.
        const std::string header =
            std::string(shaders::kDesktopHeader) + (variant ? "#define DISSOLVE 1\n" : "");
        m.program = Link(shaders::kMeshVertex, shaders::kMeshFragment, header.c_str());
        m.viewProj = glGetUniformLocation(m.program, "uViewProj");
        m.texture = glGetUniformLocation(m.program, "uTexture");
        m.lit = glGetUniformLocation(m.program, "uLit");
        m.lightDir = glGetUniformLocation(m.program, "uLightDir");
        m.lightColor = glGetUniformLocation(m.program, "uLightColor");
        m.ambient = glGetUniformLocation(m.program, "uAmbient");
        m.ground = glGetUniformLocation(m.program, "uGround");
        m.eye = glGetUniformLocation(m.program, "uEye");
        m.lightViewProj = glGetUniformLocation(m.program, "uLightViewProj");
        m.shadowMap = glGetUniformLocation(m.program, "uShadowMap");
        m.shadows = glGetUniformLocation(m.program, "uShadows");
    }
    g.depthProgram = Link(shaders::kDepthVertex, shaders::kDepthFragment);
    g.depthViewProj = glGetUniformLocation(g.depthProgram, "uViewProj");
    g.smoothProgram = Link(shaders::kQuadVertex, shaders::kEdgeSmoothFragment);
    g.smoothMatrix = glGetUniformLocation(g.smoothProgram, "uMatrix");
    g.smoothTexture = glGetUniformLocation(g.smoothProgram, "uTexture");
    g.smoothTexel = glGetUniformLocation(g.smoothProgram, "uTexel");
    g.quadProgram = Link(shaders::kQuadVertex, shaders::kQuadFragment);
    g.quadMatrix = glGetUniformLocation(g.quadProgram, "uMatrix");
    g.quadTexture = glGetUniformLocation(g.quadProgram, "uTexture");
    g.skyProgram = Link(shaders::kQuadVertex, shaders::kSkyFragment);
    g.skyMatrix = glGetUniformLocation(g.skyProgram, "uMatrix");
    glGenBuffers(1, &g.instanceVbo);
    glGenVertexArrays(1, &g.quadVao);
    glGenBuffers(1, &g.quadVbo);
    // The vertex array remembers the buffer's name, not its storage, so DrawQuads can give the
    // buffer new storage each time without describing the attributes again.
    glBindVertexArray(g.quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.quadVbo);
    QuadAttributes();
    glBindVertexArray(0);
    glGenTextures(1, &g.white);
    glBindTexture(GL_TEXTURE_2D, g.white);
    const std::uint8_t px[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                 255, 255, 255, 255, 255, 255, 255, 255};
    // Two by two pixels of four bytes, the 16 above. The filters below are needed because GL's
    // default minifying filter expects mipmaps, and a texture without them would count as
    // incomplete.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    g.ready = true;
}

void ReleaseTarget(Target& t) {
    // Zero names are skipped, so a target that was never made or has only one kind of colour can
    // be passed. Resetting the struct makes the next Ensure call build it again.
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.color) glDeleteRenderbuffers(1, &t.color);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    if (t.texture) glDeleteTextures(1, &t.texture);
    t = {};
}

// The bound 2D texture filters linearly and clamps at its edges.
void LinearClamped() {
    // Only level 0 exists, so the minifying filter must be one that does not read mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// A target whose colour is a texture (linear filtered, clamped).
void EnsureTextureTarget(Target& t, int w, int h) {
    // Any change of size rebuilds everything. A rebuild leaves this target's framebuffer bound, so
    // callers bind the one they draw to afterwards.
    if (t.fbo && t.texture && t.width == w && t.height == h) return;
    ReleaseTarget(t);
    t.width = w;
    t.height = h;
    glGenFramebuffers(1, &t.fbo);
    glGenTextures(1, &t.texture);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    LinearClamped();
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("renderer: incomplete texture target " + std::to_string(w) + "x" + std::to_string(h));
}

void EnsureTarget(Target& t, int w, int h, int samples = 0) {
    // The sample count is part of the test, so changing the multisampling setting rebuilds the
    // target even at the same size.
    if (t.fbo && t.width == w && t.height == h && t.samples == samples) return;
    ReleaseTarget(t);
    t.width = w;
    t.height = h;
    t.samples = samples;
    glGenFramebuffers(1, &t.fbo);
    glGenRenderbuffers(1, &t.color);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.color);
    // Zero samples gives ordinary single-sample storage. Colour and depth get the same count,
    // without which the framebuffer would be incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("renderer: incomplete framebuffer " + std::to_string(w) + "x" + std::to_string(h));
}

// Packs the mesh's separate arrays into one interleaved buffer and refreshes the sizes that
// culling uses. The position array sets the number of vertices; where a shorter array runs out, a
// default is used, such as an upward normal, so nothing is read past an end.
void UploadMesh(GpuMesh& m, const Mesh& mesh) {
    std::vector<MeshVertex> verts(mesh.vertices.size());
    for (std::size_t i = 0; i < verts.size(); ++i) {
        MeshVertex& v = verts[i];
        const Vector3& p = mesh.vertices[i];
        v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z;
        Vector3 n = i < mesh.normals.size() ? mesh.normals[i] : Vector3{0, 1, 0};
        v.normal[0] = n.x, v.normal[1] = n.y, v.normal[2] = n.z;
        Vector2 uv = i < mesh.uv.size() ? mesh.uv[i] : Vector2{};
        v.uv[0] = uv.x, v.uv[1] = uv.y;
        Color32 c = i < mesh.colors.size() ? Color32::From(mesh.colors[i]) : Color32{};
        v.color[0] = c.r, v.color[1] = c.g, v.color[2] = c.b, v.color[3] = c.a;
    }
    // The names are made once and kept; an edited mesh only gets new contents, and its vertex
    // array stays the same.
    if (!m.vao) {
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
    }
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(MeshVertex)), verts.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, color)));
    // Instance attributes come from the shared instance buffer; pointers are set per batch.
    glBindBuffer(GL_ARRAY_BUFFER, G().instanceVbo);
    // A divisor of 1 advances these attributes once per instance instead of once per vertex. Where
    // in the shared buffer they read from is set by PointInstances just before each draw.
    for (GLuint a = kFirstInstanceAttribute; a < kFirstInstanceAttribute + kInstanceAttributes; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    // The index buffer binding belongs to the bound vertex array, so it has to happen while that
    // is bound. Unbinding the array below keeps later index buffer bindings from changing this
    // mesh.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)), mesh.indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    m.indexCount = static_cast<GLsizei>(mesh.indices.size());
    m.version = mesh.version;
    Bounds b = mesh.bounds();
    m.centre = b.center;
    // The sphere reaches the corners of the bounding box: extents of (3, 4, 0) give a radius of 5.
    m.radius = b.extents.magnitude();
    m.yMin = b.min().y;
    m.yMax = b.max().y;
}

// Finds or makes the GPU copy of a mesh and uploads it when the mesh's version has moved on. The
// list may grow here, which moves its elements, so a returned pointer holds only until the next
// call.
GpuMesh* MeshFor(const std::shared_ptr<Mesh>& mesh) {
    Gpu& g = G();
    std::uint32_t h = mesh->gpuHandle;
    GpuMesh* slot = nullptr;
    if (h > 0 && h <= g.meshes.size()) {
        GpuMesh& s = g.meshes[h - 1];
        // The address alone does not prove it is the same mesh, because a freed one may have had
        // it. The owner of a dead mesh locks to null and so fails the comparison.
        if (s.mesh == mesh.get() && s.owner.lock() == mesh) slot = &s;
    }
    if (!slot) {
        if (!g.freeMeshes.empty()) {
            h = g.freeMeshes.back();
            g.freeMeshes.pop_back();
        } else {
            // The new size is the new element's index plus one, which is exactly its handle.
            g.meshes.emplace_back();
            h = static_cast<std::uint32_t>(g.meshes.size());
        }
        slot = &g.meshes[h - 1];
        slot->owner = mesh;
        slot->mesh = mesh.get();
        slot->version = mesh->version + 1;  // forces the upload
        mesh->gpuHandle = h;
    }
    if (slot->version != mesh->version || !slot->vao) UploadMesh(*slot, *mesh);
    return slot;
}

void ApplyFilter(FilterMode f, bool repeat = false) {
    // Acts on the texture bound to the active unit. Neither mode reads mipmaps, as none are
    // uploaded.
    GLint mode = f == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mode);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

// Finds or assigns a slot but uploads nothing; that is left to TextureFor. As with MeshFor, a new
// slot may move the list, so the pointer must not be kept across another call.
GpuTexture* TextureSlot(const std::shared_ptr<Texture>& t) {
    Gpu& g = G();
    std::uint32_t h = t->gpuHandle;
    if (h > 0 && h <= g.textures.size()) {
        GpuTexture& s = g.textures[h - 1];
        if (s.texture == t.get() && s.owner.lock() == t) return &s;
    }
    if (!g.freeTextures.empty()) {
        h = g.freeTextures.back();
        g.freeTextures.pop_back();
    } else {
        g.textures.emplace_back();
        h = static_cast<std::uint32_t>(g.textures.size());
    }
    GpuTexture& s = g.textures[h - 1];
    s = GpuTexture{};
    s.owner = t;
    s.texture = t.get();
    // A version that differs from the texture's own makes TextureFor upload on first use.
    s.version = t->version + 1;
    t->gpuHandle = h;
    return &s;
}

void ReleaseTexture(GpuTexture& s) {
    if (s.tex) glDeleteTextures(1, &s.tex);
    if (s.fbo) glDeleteFramebuffers(1, &s.fbo);
    if (s.depth) glDeleteRenderbuffers(1, &s.depth);
    // Zeroed names let the caller make new objects in the same slot, as TextureFor does when a
    // render texture changes size.
    s.tex = s.fbo = s.depth = 0;
}

// The GL texture of a texture (uploaded when its pixels changed); render textures keep their
// GPU content.
GLuint TextureFor(const std::shared_ptr<Texture>& t) {
    // A missing or empty texture falls back to plain white, so callers can bind the result without
    // a test.
    if (!t || t->width() <= 0 || t->height() <= 0) return G().white;
    GpuTexture* s = TextureSlot(t);
    auto* rt = dynamic_cast<RenderTexture*>(t.get());
    if (rt) {
        // A render texture is built on first use and again when its size changes. Its CPU pixels
        // are taken as the starting content only if there are exactly width * height * 4 bytes of
        // them; otherwise it starts undefined, until a camera clears it.
        if (!s->tex || s->width != rt->width() || s->height != rt->height()) {
            ReleaseTexture(*s);
            s->renderTarget = true;
            s->width = rt->width();
            s->height = rt->height();
            glGenTextures(1, &s->tex);
            glBindTexture(GL_TEXTURE_2D, s->tex);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s->width, s->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         rt->pixels().size() ==
                                 static_cast<std::size_t>(s->width) * static_cast<std::size_t>(s->height) * 4
                             ? rt->pixels().data()
                             : nullptr);
            ApplyFilter(rt->filter);
            s->filter = rt->filter;
            glGenFramebuffers(1, &s->fbo);
            // This changes the bound framebuffer. RenderFrame therefore calls TextureFor on a
            // camera's target before DrawView binds the framebuffer it draws to.
            glBindFramebuffer(GL_FRAMEBUFFER, s->fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s->tex, 0);
            if (rt->depth > 0) {
                glGenRenderbuffers(1, &s->depth);
                glBindRenderbuffer(GL_RENDERBUFFER, s->depth);
                glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, s->width, s->height);
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s->depth);
            }
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
                Log::Error("renderer: render texture " + rt->name + " is incomplete");
            rt->created = true;
            rt->gpuFramebuffer = s->fbo;
        }
        return s->tex;
    }
    if (!s->tex) glGenTextures(1, &s->tex);
    if (s->version != t->version || s->width != t->width() || s->height != t->height()) {
        glBindTexture(GL_TEXTURE_2D, s->tex);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Guards the upload, which reads width * height * 4 bytes from the array: a 4 by 4 texture
        // needs 64. The version is recorded either way, so a short array is not looked at again
        // until the texture changes.
        if (t->pixels().size() >=
            static_cast<std::size_t>(t->width()) * static_cast<std::size_t>(t->height()) * 4)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         t->pixels().data());
        ApplyFilter(t->filter, t->repeat);
        s->filter = t->filter;
        s->version = t->version;
        s->width = t->width();
        s->height = t->height();
    } else if (s->filter != t->filter || s->repeat != t->repeat) {
        // A change of filter or wrapping alone sets only the parameters; the pixels on the GPU
        // stay.
        glBindTexture(GL_TEXTURE_2D, s->tex);
        ApplyFilter(t->filter, t->repeat);
        s->filter = t->filter;
    }
    s->repeat = t->repeat;
    return s->tex;
}

// Frees the GPU copies of meshes and textures nobody holds any more.
void CollectGarbage() {
    // Freed slots are cleared in place and never removed, because the handles of the living are
    // positions in these lists. A cleared slot has a null pointer, so the next pass skips it and
    // its handle cannot enter the free list twice.
    Gpu& g = G();
    for (std::size_t i = 0; i < g.meshes.size(); ++i) {
        GpuMesh& m = g.meshes[i];
        if (m.mesh && m.owner.expired()) {
            if (m.vao) glDeleteVertexArrays(1, &m.vao);
            if (m.vbo) glDeleteBuffers(1, &m.vbo);
            if (m.ibo) glDeleteBuffers(1, &m.ibo);
            m = GpuMesh{};
            g.freeMeshes.push_back(static_cast<std::uint32_t>(i + 1));
        }
    }
    for (std::size_t i = 0; i < g.textures.size(); ++i) {
        GpuTexture& t = g.textures[i];
        if (t.texture && t.owner.expired()) {
            ReleaseTexture(t);
            t = GpuTexture{};
            g.freeTextures.push_back(static_cast<std::uint32_t>(i + 1));
        }
    }
}

// ---- gathering -------------------------------------------------------------------------------

enum class Shading : std::uint8_t { Lit, Unlit };

// One sub-mesh of one renderer, ready to draw. Gather makes the items once a frame, and every view
// then culls and draws the same ones. The index range and `mesh` may be changed for each view,
// while the cast range and `gathered` keep what was gathered.
struct MeshItem {
    // What culling reads first.
    Vector3 centre;  // world bounding sphere
    float radius = 0;
    int layer = 0;
    bool transparent = false;
    bool dissolves = false;
    bool mirrored = false;
    bool castShadows = true;
    Shading shading = Shading::Lit;
    int queue = 2000;
    // Points at the pointer inside the mesh filter, and `texture` at the one inside the material,
    // which saves counting references for each item. Both hold only while those objects stay
    // unchanged, that is within the frame.
    const std::shared_ptr<Mesh>* mesh;
    const std::shared_ptr<Mesh>* gathered = nullptr;  // `mesh` before a view picked a coarser one
    std::uint32_t firstIndex = 0, indexCount = 0;     // the sub-mesh drawn
    std::uint32_t castFirst = 0, castCount = 0;       // what it casts: all of it, in a stack too
    const std::shared_ptr<Texture>* texture;          // may point at a null texture
    Matrix4x4 model;
    Color color;
    float dissolve = 0;
    float gloss = 0;
    Vector2 uvOffset{};
};

// The mesh an item was gathered with (its casters' ranges are that mesh's).
const std::shared_ptr<Mesh>& GatheredMesh(const MeshItem& it) {
    // `gathered` is null until PickDetail has seen the item; until then `mesh` is still the
    // original.
    return it.gathered ? *it.gathered : *it.mesh;
}

// The indices an item casts from castFirst: a whole mesh leaves out its runs toward the eye
// (copies of faces it has already).
std::uint32_t CastCount(const MeshItem& it) {
    const Mesh& mesh = *GatheredMesh(it);
    const bool whole = it.castFirst == 0 && it.castCount == mesh.indices.size();
    // With 900 indices of which the runs start at 600, a whole mesh casts 600. An item that covers
    // only a sub-mesh casts its own count.
    return whole && mesh.aroundRuns > 0 && mesh.aroundFirst <= it.castCount ? mesh.aroundFirst : it.castCount;
}

// Holds a raw pointer to the component, so it is good only for the frame in which it was gathered.
// The matrix is a copy.
struct SpriteItem {
    SpriteRenderer* renderer;
    Matrix4x4 model;
    int layer = 0;
};

struct ParticleItem {
    ParticleSystem* system;
    Vector3 position;
    int layer = 0;
};

// Gathered once a frame and shared by all its views. DrawView takes it non-const because choosing
// a level of detail edits the mesh items.
struct Scene3D {
    std::vector<MeshItem> meshes;
    std::vector<SpriteItem> sprites;
    std::vector<ParticleItem> particles;
};

// The determinant of the upper left 3 by 3 part; below zero the matrix mirrors. A scale of (-1, 1,
// 1) gives -1, while (-1, -1, 1) gives 1, which is only a rotation.
float Det3(const Matrix4x4& m) {
    return m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
           m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
           m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
}

// Bumped when the GPU records are dropped: the draw caches' mesh records are then void.
std::uint32_t gGpuGeneration = 1;
// Counts gathers (never reset), so a material's settings are read once per frame.
std::uint64_t gGatherFrame = 0;

// A material's settings as drawn this frame. Materials are edited in place, so they are read
// again each frame, once per material: many renderers share one.
struct MaterialSettings {
    const Material* material = nullptr;
    std::uint64_t frame = 0;
    const std::shared_ptr<Texture>* texture = nullptr;
    Color color;
    int queue = 2000;
    bool transparent = false, dissolves = false;
    Shading shading = Shading::Lit;
    float dissolve = 0, gloss = 0;
    Vector2 uvOffset{};
};

// Returns a reference into the table, which a later call for another material may overwrite.
// GatherMesh copies what it needs before it asks again.
const MaterialSettings& SettingsOf(const Material* mat) {
    // A small table by address: a collision only costs a second read.
    static MaterialSettings table[256];
    const auto bits = reinterpret_cast<std::uintptr_t>(mat);
    // The low four address bits carry little, so they are shifted out. The product's top 8 bits,
    // left by the shift of 56, give an index from 0 to 255, which is the table's size.
    MaterialSettings& s = table[((bits >> 4) * 0x9E3779B97F4A7C15ull) >> 56];
    // Gather raises the frame counter before the first read, so an untouched entry with frame 0
    // never matches.
    if (s.material == mat && s.frame == gGatherFrame) return s;
    s.material = mat;
    s.frame = gGatherFrame;
    s.texture = &mat->mainTexture;
    s.color = mat->color;
    s.queue = mat->renderQueue;
    // Any one of these is enough. A transparent item is drawn blended and sorted by distance,
    // without writing depth, and casts no shadow.
    s.transparent =
        mat->transparent || mat->renderQueue >= 3000 || mat->shader == "Sprite" || mat->shader == "Particle";
    s.shading = mat->shader == "Lit" ? Shading::Lit : Shading::Unlit;
    auto d = mat->floats.find("_DissolveOffest");
    // The presence of the entry decides, not its value: a material at 0 still takes the program
    // that may discard, and its meshes cast no shadow.
    s.dissolves = d != mat->floats.end();
    s.dissolve = s.dissolves ? d->second : 0.0f;
    s.gloss = mat->GetFloat("_Glossiness", 0.0f);
    s.uvOffset = {mat->GetFloat("_OffsetX", 0.0f), mat->GetFloat("_OffsetY", 0.0f)};
    return s;
}

enum DrawKind : std::uint8_t { kDrawsNothing, kDrawsMesh, kDrawsSprite, kDrawsParticles };

// What a drawable draws, read from its object: its own kind when it is the first enabled one
// of its kind there (a mesh renderer only with an enabled filter), and the object's layer.
void Resolve(Component* entry, DrawCache& cache) {
    static const TypeInfo* meshRendererType = &TypeInfo::Of<MeshRenderer>();
    static const TypeInfo* meshFilterType = &TypeInfo::Of<MeshFilter>();
    static const TypeInfo* spriteType = &TypeInfo::Of<SpriteRenderer>();
    GameObject* go = entry->gameObject();
    // Types are compared by address, so only the exact three types match. An entry of any other
    // type would end up as particles below and be cast to that by Gather, so the list of drawables
    // may hold just these.
    const TypeInfo* kind = &entry->GetType();
    MeshFilter* filter = nullptr;
    bool first = true, past = false;
    // Components before the entry can take its place; those after it matter only as long as a mesh
    // renderer still lacks its filter. With a filter and mesh renderers A and B on one object, A
    // draws and B, which finds A ahead of it, draws nothing.
    for (const auto& c : go->components()) {
        Component* comp = c.get();
        if (comp == entry) {
            past = true;
            if (kind != meshRendererType || filter) break;
            continue;
        }
        // One being destroyed is gone by the end of the frame: it neither draws nor hides.
        if (!comp->enabled() || EngineAccess::State(comp).destroying) continue;
        const TypeInfo* type = &comp->GetType();
        if (!past && type == kind) {
            first = false;
            break;
        }
        if (kind == meshRendererType && !filter && type == meshFilterType) {
            filter = static_cast<MeshFilter*>(comp);
            if (past) break;
        }
    }
    // Starting from a default cache also drops the mesh record and placement that GatherMesh had
    // stored for the former filter.
    cache = DrawCache{};
    cache.stale = false;
    cache.layer = go->layer();
    cache.transform = go->transform();
    cache.filter = filter;
    if (!first)
        cache.kind = kDrawsNothing;
    else if (kind == meshRendererType)
        cache.kind = filter ? kDrawsMesh : kDrawsNothing;
    else
        cache.kind = kind == spriteType ? kDrawsSprite : kDrawsParticles;
}

// Adds an item for each usable sub-mesh of one renderer. The cache lets a frame in which nothing
// changed skip both the slot lookup and the computing of the bounding sphere. It relies on Resolve
// having set the filter and transform.
void GatherMesh(MeshRenderer& mr, DrawCache& cache, std::vector<MeshItem>& out) {
    const std::shared_ptr<Mesh>& meshRef = static_cast<MeshFilter*>(cache.filter)->mesh;
    const Mesh* mesh = meshRef.get();
    if (!mesh || mesh->indices.empty()) return;
    Gpu& g = G();
    const GpuMesh* gm = nullptr;
    const std::uint32_t h = cache.gpuMesh;
    // All of these must hold before the remembered slot is used: the same mesh and version, no
    // reset of the GPU objects since, and a slot that still belongs to this mesh. Anything else
    // goes the long way through MeshFor, which uploads if needed.
    if (cache.mesh == mesh && cache.meshVersion == mesh->version && cache.gpuGeneration == gGpuGeneration &&
        mesh->gpuHandle == h && h > 0 && h <= g.meshes.size() && g.meshes[h - 1].mesh == mesh &&
        g.meshes[h - 1].vao)
        gm = &g.meshes[h - 1];
    if (!gm) {
        gm = MeshFor(meshRef);
        cache.mesh = mesh;
        cache.meshVersion = mesh->version;
        cache.gpuMesh = mesh->gpuHandle;
        cache.gpuGeneration = gGpuGeneration;
        // The sphere is derived from the mesh's own centre and radius, so a new or edited mesh has
        // to be placed again even if its transform stood still.
        cache.placedValid = false;
    }
    const Transform& t = *cache.transform;
    const std::uint32_t placed = t.version();
    const Matrix4x4& model = t.localToWorldMatrix();
    if (!cache.placedValid || cache.placed != placed) {
        cache.centre = model.MultiplyPoint(gm->centre);
        // The columns of the matrix are the mesh's axes in the world, so their squared lengths are
        // the squared scales.
        float sx = Vector3{model.at(0, 0), model.at(1, 0), model.at(2, 0)}.sqrMagnitude();
        float sy = Vector3{model.at(0, 1), model.at(1, 1), model.at(2, 1)}.sqrMagnitude();
        float sz = Vector3{model.at(0, 2), model.at(1, 2), model.at(2, 2)}.sqrMagnitude();
        // The largest scale keeps the sphere around the mesh under uneven scaling: a radius of 0.5
        // scaled by (1, 2, 3) becomes 1.5. One square root after the max replaces three.
        cache.radius = gm->radius * std::sqrt(std::max({sx, sy, sz}));
        cache.mirrored = Det3(model) < 0;
        cache.placed = placed;
        cache.placedValid = true;
    }
    // One item per sub-mesh, each with its material slot (the last for the rest).
    const int parts = mesh->subMeshCount();
    const std::size_t materials = mr.materials.size();
    for (int part = 0; part < parts; ++part) {
        SubMesh range = mesh->GetSubMesh(part);
        // The sum is formed in 64 bits where size_t has them, so a large start plus count does not
        // wrap round and pass. Empty and overlong ranges are left out.
        if (range.indexCount == 0 || std::size_t{range.indexStart} + range.indexCount > mesh->indices.size())
            continue;
        MeshItem& it = out.emplace_back();
        it.centre = cache.centre;
        it.radius = cache.radius;
        it.layer = cache.layer;
        it.mirrored = cache.mirrored;
        it.castShadows = mr.castShadows;
        it.mesh = &meshRef;
        it.model = model;
        // The draw range may be narrowed for a view; the cast range keeps the sub-mesh as it is,
        // for shadows and for restoring the item.
        it.firstIndex = it.castFirst = range.indexStart;
        it.indexCount = it.castCount = range.indexCount;
        // Parts beyond the last material use the last one: three parts with two materials take 0,
        // 1 and 1. An empty list or an empty slot gives null.
        const Material* mat =
            materials ? mr.materials[std::min(static_cast<std::size_t>(part), materials - 1)].get() : nullptr;
        if (mat) {
            const MaterialSettings& m = SettingsOf(mat);
            it.texture = m.texture;
            it.color = m.color;
            it.transparent = m.transparent;
            it.shading = m.shading;
            it.queue = m.queue;
            it.dissolves = m.dissolves;
            it.dissolve = m.dissolve;
            it.gloss = m.gloss;
            it.uvOffset = m.uvOffset;
        } else {
            // Static, because the item keeps the address. TextureFor turns the null texture into
            // white.
            static const std::shared_ptr<Texture> none;
            it.texture = &none;
            it.color = {1, 0, 1, 1};  // a missing material shows magenta
        }
    }
}

void Gather(Scene3D& out) {
    // Clearing keeps the capacity, so a steady scene is gathered without allocating.
    out.meshes.clear();
    out.sprites.clear();
    out.particles.clear();
    ++gGatherFrame;
    // Only enabled renderers of active objects, from the engine's list of them: the thousands
    // of pooled, inactive or invisible objects are never read. What each draws is kept beside
    // it until its object's components change.
    World& w = W();
    const std::size_t count = w.drawables.size();
    // Each drawable's components are a cache miss apart: loads start some entries ahead, those
    // of its renderer, filter and transform first, then its material list once the renderer
    // is in.
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = 0; i < count; ++i) {
        if (i + 2 * kAhead < count) {
            const std::size_t k = i + 2 * kAhead;
            const DrawCache& ahead = w.drawCaches[k];
            // A stale cache may hold a filter or transform that is no longer there, so its
            // pointers are not followed even for a prefetch.
            if (Component* next = w.drawables[k]; next && !ahead.stale && ahead.kind != kDrawsNothing) {
                if (ahead.kind == kDrawsMesh) {
                    __builtin_prefetch(&static_cast<MeshRenderer*>(next)->materials);
                    __builtin_prefetch(&static_cast<MeshFilter*>(ahead.filter)->mesh);
                } else {
                    __builtin_prefetch(next);
                }
                EngineAccess::Prefetch(ahead.transform);
            }
        }
        if (i + kAhead < count) {
            // This stage reads the renderer's material vector to find its data, which is why it
            // runs eight entries after the stage that fetched the renderer. At i = 0 the stages
            // work on entries 16 and 8.
            const std::size_t k = i + kAhead;
            if (Component* next = w.drawables[k];
                next && !w.drawCaches[k].stale && w.drawCaches[k].kind == kDrawsMesh)
                __builtin_prefetch(static_cast<MeshRenderer*>(next)->materials.data());
        }
        Component* entry = w.drawables[i];
        // Entries can be null; the caches stand at the same index as their drawable, so both lists
        // are walked by position.
        if (!entry) continue;
        DrawCache& cache = w.drawCaches[i];
        if (cache.stale) Resolve(entry, cache);
        switch (cache.kind) {
            case kDrawsMesh:
                GatherMesh(*static_cast<MeshRenderer*>(entry), cache, out.meshes);
                break;
            case kDrawsSprite: {
                auto* sr = static_cast<SpriteRenderer*>(entry);
                // Later steps follow sprite and texture without a test, so items lacking either
                // are kept out here. The same goes for particle systems with nothing alive.
                if (sr->sprite && sr->sprite->texture)
                    out.sprites.push_back({sr, cache.transform->localToWorldMatrix(), cache.layer});
                break;
            }
            case kDrawsParticles: {
                auto* ps = static_cast<ParticleSystem*>(entry);
                if (ps->particleCount() > 0)
                    out.particles.push_back({ps, cache.transform->position(), cache.layer});
                break;
            }
            default:
                break;
        }
    }
}

// ---- drawing -------------------------------------------------------------------------------

Matrix4x4 ScreenOrtho(int w, int h) {
    // Maps pixels with the origin at the bottom left to clip space: (0, 0) goes to (-1, -1) and
    // (w, h) to (1, 1).
    return Matrix4x4::Ortho(0, static_cast<float>(w), 0, static_cast<float>(h), -1, 1);
}

void ToInstance(const MeshItem& it, Instance& out) {
    const Matrix4x4& m = it.model;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) out.rows[r * 4 + c] = m.at(r, c);
    out.color[0] = it.color.r, out.color[1] = it.color.g, out.color[2] = it.color.b,
    out.color[3] = it.color.a;
    out.params[0] = it.dissolves ? it.dissolve : 2.0f;
    // One over the squared length of each column: a scale of 2 gives 1 / 4. For a matrix made of
    // rotation and scale, multiplying by this and then by the matrix equals the inverse transpose,
    // which is what normals need under uneven scaling. The floor of 1e-12 avoids a division by
    // zero for a flattened axis.
    for (int c = 0; c < 3; ++c) {
        const float s2 = m.at(0, c) * m.at(0, c) + m.at(1, c) * m.at(1, c) + m.at(2, c) * m.at(2, c);
        out.params[1 + c] = 1.0f / std::max(s2, 1e-12f);
    }
    out.surface[0] = it.gloss;
    out.surface[1] = it.uvOffset.x;
    out.surface[2] = it.uvOffset.y;
    out.surface[3] = 0.0f;
}

// Replaces the whole content of the shared buffer. Both branches ask for fresh storage, so the
// driver need not wait for draws that still read the old one.
void UploadInstances(const std::vector<Instance>& data) {
    Gpu& g = G();
    glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
    auto bytes = static_cast<GLsizeiptr>(data.size() * sizeof(Instance));
    if (bytes > g.instanceCapacity) {
        // The capacity only grows, from 64 instances up. An instance is 24 floats or 96 bytes, so
        // the smallest buffer has 6144 bytes.
        g.instanceCapacity = std::max<GLsizeiptr>(bytes, 64 * static_cast<GLsizeiptr>(sizeof(Instance)));
        glBufferData(GL_ARRAY_BUFFER, g.instanceCapacity, nullptr, GL_STREAM_DRAW);
    } else {
        glBufferData(GL_ARRAY_BUFFER, g.instanceCapacity, nullptr, GL_STREAM_DRAW);  // orphan
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, data.data());
}

// Desktop GL 3.3 cannot start an instanced draw at a given instance, so the attribute pointers are
// moved instead. For first = 10 the base is 960, the second matrix row is at 976 and the colour at
// 1008. The mesh's vertex array and the instance buffer must both be bound.
void PointInstances(std::size_t first) {
    const std::size_t base = first * sizeof(Instance);
    const GLuint a = kFirstInstanceAttribute;
    for (GLuint r = 0; r < 3; ++r)
        glVertexAttribPointer(
            a + r, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
            reinterpret_cast<void*>(base + offsetof(Instance, rows) + r * 4 * sizeof(float)));
    glVertexAttribPointer(a + 3, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, color)));
    glVertexAttribPointer(a + 4, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, params)));
    glVertexAttribPointer(a + 5, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, surface)));
}

// Consecutive instances drawn by one call; `first` is their position in the uploaded instance
// buffer, not in the list of items.
struct Run {
    const MeshItem* item;  // the first of the run (its mesh, texture and state)
    std::size_t first, count;
};

// Draws the runs in the order given and changes GL state only where it differs from the run
// before. The instances must be uploaded, the view's uniforms set and texture unit 0 active.
// `viewMirrored` tells whether the camera itself flips the winding.
void DrawRuns(const std::vector<Run>& runs, bool viewMirrored) {
    Gpu& g = G();
    // These starting values match no real state, so the first run sets everything; nothing is
    // assumed about what was bound before.
    int lastLit = -1, lastVariant = -1;
    GLuint lastTex = ~0u;
    GLenum lastFront = 0;
    glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
    for (const Run& r : runs) {
        GpuMesh* m = MeshFor(*r.item->mesh);
        const int variant = r.item->dissolves ? 1 : 0;
        if (variant != lastVariant) {
            glUseProgram(g.mesh[variant].program);
            lastVariant = variant;
            // Uniforms belong to a program, so after a switch the lit flag has to be sent again
            // even if it has the same value.
            lastLit = -1;
        }
        int lit = r.item->shading == Shading::Lit ? 1 : 0;
        if (lit != lastLit) {
            glUniform1i(g.mesh[variant].lit, lit);
            lastLit = lit;
        }
        GLuint tex = TextureFor(*r.item->texture);
        if (tex != lastTex) {
            glBindTexture(GL_TEXTURE_2D, tex);
            lastTex = tex;
        }
        // One mirroring flips the winding and two cancel out: a mirrored item in a plain view is
        // counter-clockwise, in a mirrored view clockwise again. A wrong choice would cull the
        // faces toward the eye.
        GLenum front = (r.item->mirrored != viewMirrored) ? GL_CCW : GL_CW;
        if (front != lastFront) {
            glFrontFace(front);
            lastFront = front;
        }
        glBindVertexArray(m->vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
        PointInstances(r.first);
        const auto count = static_cast<GLsizei>(r.item->indexCount);
        glDrawElementsInstanced(
            GL_TRIANGLES, count, GL_UNSIGNED_INT,
            reinterpret_cast<void*>(std::size_t{r.item->firstIndex} * sizeof(std::uint32_t)),
            static_cast<GLsizei>(r.count));
        ++gStats.drawCalls;
        gStats.meshInstances += static_cast<int>(r.count);
        // 36 indices drawn 10 times count as 12 * 10 = 120 triangles.
        gStats.triangles += static_cast<long long>(count / 3) * static_cast<long long>(r.count);
    }
    glBindVertexArray(0);
}

// Compares what a single draw call has to share. Colour, dissolve threshold, gloss and texture
// offset travel with each instance and may differ.
bool SameBatch(const MeshItem& a, const MeshItem& b) {
    return a.mesh->get() == b.mesh->get() && a.firstIndex == b.firstIndex && a.indexCount == b.indexCount &&
           a.texture->get() == b.texture->get() && a.shading == b.shading && a.mirrored == b.mirrored &&
           a.queue == b.queue && a.dissolves == b.dissolves;
}

// An opaque item and its sort key.
struct SortedItem {
    // The batch in the upper 32 bits, first its index and later its rank, and the depth bits in
    // the lower 32.
    std::uint64_t key;
    const MeshItem* item;
};

// A float's bits as an unsigned integer of the same order (-0 and 0 alike).
std::uint32_t DepthBits(float f) {
    // Looks idle but turns -0 into 0: the two compare equal, yet their bits would sort apart.
    if (f == 0.0f) f = 0.0f;
    std::uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    // Positive numbers get the top bit and so lie above all negative ones; negative ones are
    // inverted, since their bits grow with the magnitude. So -2 becomes 3FFFFFFF, -1 becomes
    // 407FFFFF and 1 becomes BF800000, in the right order.
    return u & 0x80000000u ? ~u : u | 0x80000000u;
}

// The batches of a view's opaque items (what SameBatch compares), found by hashing, and ranked
// by queue, mesh, sub-mesh, texture, shading, mirrored and dissolve.
class BatchTable {
public:
    // Use it per view in this order: Clear, Find for every item, Rank, then RankOf. The slot table
    // keeps the size it grew to.
    void Clear() {
        batches_.clear();
        if (slots_.empty())
            slots_.assign(256, kEmpty);
        else
            std::fill(slots_.begin(), slots_.end(), kEmpty);
    }
    // Returns the item's batch and adds it when it is new. Indices follow the order of first sight
    // and stay valid when the table grows, since growing moves only the slots.
    std::uint32_t Find(const MeshItem& it) {
        const Batch key{it.mesh->get(), it.texture->get(), it.firstIndex, it.indexCount,
                        it.queue,       it.shading,        it.mirrored,   it.dissolves};
        // The mask replaces a modulo and needs a power of two: 256 slots at first, doubled by
        // Grow.
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
            const std::uint32_t b = slots_[i];
            if (b == kEmpty) {
                slots_[i] = static_cast<std::uint32_t>(batches_.size());
                batches_.push_back(key);
                // Growing at more than half full keeps empty slots in the table, and without one
                // the probing loop would not end for a new key. With 256 slots the 129th batch
                // doubles them.
                if (batches_.size() * 2 > slots_.size()) Grow();
                return static_cast<std::uint32_t>(batches_.size() - 1);
            }
            if (batches_[b] == key) return b;
        }
    }
    // Batches that differ only in their index count share a rank: their items mix by depth.
    void Rank() {
        // Sorts the batches once so that the items themselves can be sorted by plain integers. The
        // mesh and texture order follows addresses: it has no meaning of its own but brings equal
        // ones together.
        order_.resize(batches_.size());
        for (std::uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
        auto before = [this](std::uint32_t x, std::uint32_t y) {
            const Batch &a = batches_[x], &b = batches_[y];
            if (a.queue != b.queue) return a.queue < b.queue;
            if (a.mesh != b.mesh) return a.mesh < b.mesh;
            if (a.first != b.first) return a.first < b.first;
            if (a.texture != b.texture) return a.texture < b.texture;
            if (a.shading != b.shading) return a.shading < b.shading;
            if (a.mirrored != b.mirrored) return a.mirrored < b.mirrored;
            return a.dissolves < b.dissolves;
        };
        std::sort(order_.begin(), order_.end(), before);
        rank_.resize(batches_.size());
        std::uint32_t r = 0;
        for (std::size_t i = 0; i < order_.size(); ++i) {
            // The rank rises only where the order is strict. If the second of three sorted batches
            // differs from the first just in its index count, the ranks are 0, 0 and 1.
            if (i > 0 && before(order_[i - 1], order_[i])) ++r;
            rank_[order_[i]] = r;
        }
    }
    // Valid after Rank, and only until another Find adds a batch or Clear starts a new view.
    std::uint32_t RankOf(std::uint32_t batch) const { return rank_[batch]; }

private:
    struct Batch {
        const Mesh* mesh;
        const Texture* texture;
        std::uint32_t first, count;
        int queue;
        Shading shading;
        bool mirrored, dissolves;
        // Includes the index count, which the ranking leaves out.
        bool operator==(const Batch&) const = default;
    };
    static constexpr std::uint32_t kEmpty = ~0u;
    static std::size_t Hash(const Batch& b) {
        std::uint64_t h = reinterpret_cast<std::uintptr_t>(b.mesh) * 0x9E3779B97F4A7C15ull;
        h ^= reinterpret_cast<std::uintptr_t>(b.texture) + 0x7F4A7C15ull + (h << 6) + (h >> 2);
        h ^= (std::uint64_t{b.first} << 32 | b.count) + (h << 6) + (h >> 2);
        h ^= static_cast<std::uint64_t>(b.queue) << 3 | static_cast<std::uint64_t>(b.shading) << 2 |
             static_cast<std::uint64_t>(b.mirrored) << 1 | static_cast<std::uint64_t>(b.dissolves);
        // The mask keeps only low bits, so after the multiplication the better mixed ones are
        // shifted down to where it looks.
        return static_cast<std::size_t>(h * 0xC2B2AE3D27D4EB4Full >> 20);
    }
    void Grow() {
        slots_.assign(slots_.size() * 2, kEmpty);
        const std::size_t mask = slots_.size() - 1;
        // Known batches are all different, so they are placed in the first free slot without
        // comparing keys.
        for (std::uint32_t b = 0; b < batches_.size(); ++b) {
            std::size_t i = Hash(batches_[b]) & mask;
            while (slots_[i] != kEmpty) i = (i + 1) & mask;
            slots_[i] = b;
        }
    }
    std::vector<Batch> batches_;
    std::vector<std::uint32_t> slots_, order_, rank_;
};

// Uploads a part of the list and draws it as triangles. Program, matrix, texture and blending are
// the caller's business. The part goes to the start of the buffer, which is why drawing begins at
// vertex 0 and not at `first`.
void DrawQuads(const std::vector<UIVertex>& verts, std::size_t first, std::size_t count) {
    Gpu& g = G();
    glBindVertexArray(g.quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.quadVbo);
    auto bytes = static_cast<GLsizeiptr>(count * sizeof(UIVertex));
    // The capacity starts at 4096 vertices and only grows; fresh storage for each call spares a
    // wait for earlier draws from the same buffer.
    if (bytes > g.quadCapacity)
        g.quadCapacity = std::max<GLsizeiptr>(bytes, 4096 * static_cast<GLsizeiptr>(sizeof(UIVertex)));
    glBufferData(GL_ARRAY_BUFFER, g.quadCapacity, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, verts.data() + first);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count));
    ++gStats.drawCalls;
}

void SpriteQuad(const SpriteItem& s, std::vector<UIVertex>& out) {
    const Sprite& sp = *s.renderer->sprite;
    const Texture& tex = *sp.texture;
    // Sprites without a usable pixel density count 100 pixels to a unit. A 64 by 32 sprite at 32
    // pixels per unit is 2 by 1 units, and a pivot of (0.5, 0.5) starts it at (-1, -0.5).
    float ppu = sp.pixelsPerUnit > 0 ? sp.pixelsPerUnit : 100.0f;
    float w = sp.rect.width / ppu, h = sp.rect.height / ppu;
    float x0 = -sp.pivot.x * w, y0 = -sp.pivot.y * h;
    float tw = static_cast<float>(std::max(tex.width(), 1)),
          th = static_cast<float>(std::max(tex.height(), 1));
    float u0 = sp.rect.x / tw, v0 = sp.rect.y / th, u1 = sp.rect.xMax() / tw, v1 = sp.rect.yMax() / th;
    // Flipping swaps texture coordinates and leaves the corners alone, so the sprite stays in
    // place even when its pivot is off centre.
    if (s.renderer->flipX) std::swap(u0, u1);
    if (s.renderer->flipY) std::swap(v0, v1);
    Color32 c = Color32::From(s.renderer->color);
    auto V = [&](float x, float y, float u, float v) {
        UIVertex vert;
        // Corners are moved to world space here, so sprites with different transforms can share
        // one draw.
        vert.position = s.model.MultiplyPoint({x, y, 0});
        vert.color = c;
        vert.uv0 = {u, v};
        out.push_back(vert);
    };
    V(x0, y0, u0, v0), V(x0, y0 + h, u0, v1), V(x0 + w, y0 + h, u1, v1);
    V(x0, y0, u0, v0), V(x0 + w, y0 + h, u1, v1), V(x0 + w, y0, u1, v0);
}

// A soft round dot for particles without a texture of their own.
const std::shared_ptr<Texture>& ParticleDot() {
    static std::shared_ptr<Texture> dot = [] {
        auto t = std::make_shared<Texture>(32, 32);
        t->name = "ParticleDot";
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // Pixel centres span -1 to 1: pixel 0 lies at 0.5 / 16 - 1 = -0.97.
                float dx = (static_cast<float>(x) + 0.5f) / 16.0f - 1.0f,
                      dy = (static_cast<float>(y) + 0.5f) / 16.0f - 1.0f;
                float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
                // The alpha falls from the centre to 0 at radius 1. The factor 1.6 makes it fully
                // opaque up to radius 0.375, where 1 - 0.375 = 0.625 and 0.625 * 1.6 = 1.
                t->SetPixel(x, y, {1, 1, 1, std::min(1.0f, a * 1.6f)});
            }
        t->Apply();
        return t;
    }();
    return dot;
}

const std::shared_ptr<Texture>& ParticleTexture(const ParticleSystem& ps) {
    // A particle system without a material, or whose material has no texture, draws the dot.
    if (ps.material && ps.material->mainTexture) return ps.material->mainTexture;
    return ParticleDot();
}

// Camera-facing quads of one system: the eye's right and up axes from the view matrix rows.
void ParticleQuads(const ParticleItem& item, const View& view, std::vector<UIVertex>& out) {
    const ParticleSystem& ps = *item.system;
    Vector3 right{view.view.at(0, 0), view.view.at(0, 1), view.view.at(0, 2)};
    Vector3 up{view.view.at(1, 0), view.view.at(1, 1), view.view.at(1, 2)};
    Color tint = ps.material ? ps.material->color : Color::white();
    for (const Particle& p : ps.particles()) {
        Vector3 c = ps.WorldPosition(p);
        float h = p.size * 0.5f;
        float rad = p.rotation * mathf::Deg2Rad;
        float cs = std::cos(rad), sn = std::sin(rad);
        // The axes are turned by the particle's rotation and scaled to half its size. At 90
        // degrees r is the eye's up and u its left, so the quad still faces the eye.
        Vector3 r = (right * cs + up * sn) * h, u = (up * cs - right * sn) * h;
        Color32 col = Color32::From(p.color * tint);
        auto V = [&](Vector3 pos, float uu, float vv) {
            UIVertex v;
            v.position = pos;
            v.color = col;
            v.uv0 = {uu, vv};
            out.push_back(v);
        };
        V(c - r - u, 0, 0), V(c - r + u, 0, 1), V(c + r + u, 1, 1);
        V(c - r - u, 0, 0), V(c + r + u, 1, 1), V(c + r - u, 1, 0);
    }
}

// One thing of the blended pass; exactly one of the three pointers is set. Meshes have order 0, so
// in the same queue a sprite with a negative sorting order is drawn before them.
struct TransparentEntry {
    float distance;
    int order;
    int queue;
    const MeshItem* mesh = nullptr;
    const SpriteItem* sprite = nullptr;
    const ParticleItem* particles = nullptr;
    std::uint32_t seq = 0;  // the order gathered, which breaks ties
};

// The six clip planes of a view-projection (a x + b y + c z + d >= 0 inside), normalised.
struct Frustum {
    Vector4 planes[6];
    explicit Frustum(const Matrix4x4& m) {
        for (int i = 0; i < 3; ++i)
            for (int sign = 0; sign < 2; ++sign) {
                float k = sign ? -1.0f : 1.0f;
                // A point is inside when -w <= x <= w, and likewise for y and z, so each plane is
                // the matrix's last row plus or minus row i. For i = 0 the plus gives the left
                // plane and the minus the right one.
                Vector4 p{m.at(3, 0) + k * m.at(i, 0), m.at(3, 1) + k * m.at(i, 1),
                          m.at(3, 2) + k * m.at(i, 2), m.at(3, 3) + k * m.at(i, 3)};
                // With normals of length 1 the plane's value is a distance in world units, which
                // Sees can compare with a radius.
                float n = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
                if (n > 0) p = {p.x / n, p.y / n, p.z / n, p.w / n};
                planes[i * 2 + sign] = p;
            }
    }
    // A sphere is rejected only when it lies wholly behind one plane: a centre 3 units outside is
    // seen with radius 4 but not with 2. Near a corner of the frustum a sphere outside may pass,
    // which costs a draw but loses nothing.
    bool Sees(const Vector3& c, float r) const {
        for (const Vector4& p : planes)
            if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -r) return false;
        return true;
    }
};

// ---- the key light's shadow map ---------------------------------------------------------------

void EnsureShadowMap(int size) {
    ShadowMap& sm = G().shadow;
    if (sm.fbo && sm.size == size) return;
    if (sm.fbo) glDeleteFramebuffers(1, &sm.fbo);
    if (sm.depth) glDeleteTextures(1, &sm.depth);
    sm.size = size;
    // The new texture holds no depth yet, so the record of what was drawn last must not be trusted
    // to match it.
    sm.drawn = false;
    glGenTextures(1, &sm.depth);
    glBindTexture(GL_TEXTURE_2D, sm.depth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    LinearClamped();
    // Makes a lookup compare a reference depth with the stored one and return how lit the point
    // is. Together with the linear filter, GL may blend the results of neighbouring texels, which
    // softens the edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &sm.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, sm.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, sm.depth, 0);
    const GLenum none = GL_NONE;
    // The framebuffer has no colour, and GL 3.3 would call it incomplete if a draw or read buffer
    // still named a colour attachment.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("renderer: incomplete shadow map " + std::to_string(size));
}

// Renders the depth of the opaque casters around what `view` sees, from the light, and keeps
// the light's view-projection for the lit pass; the map drawn last is kept when neither that nor
// any caster changed. False when nothing lit is in view.
bool DrawShadowMap(const View& view, const Scene3D& scene, const Frustum& frustum) {
    Gpu& g = G();
    ShadowMap& sm = g.shadow;
    sm.valid = false;
    const Vector3 f = gLight.direction.normalized();
    // A light pointing almost straight up or down is nearly parallel to the y axis, and the cross
    // product would shrink towards zero; the z axis takes over then.
    const Vector3 up = std::abs(f.y) > 0.99f ? Vector3{0, 0, 1} : Vector3{0, 1, 0};
    const Vector3 r = Vector3::Cross(up, f).normalized();
    const Vector3 u = Vector3::Cross(f, r);
    // Light-space bounds of the lit opaque meshes in view.
    float x0 = 1e30f, y0 = 1e30f, z0 = 1e30f, x1 = -1e30f, y1 = -1e30f, z1 = -1e30f;
    for (const MeshItem& it : scene.meshes) {
        // The box is fitted to what can receive a shadow in this view, not to the casters, so the
        // map's texels are spent where they can be seen.
        if (it.transparent || it.shading != Shading::Lit || !(view.cullingMask & (1u << it.layer))) continue;
        if (!frustum.Sees(it.centre, it.radius)) continue;
        const float lx = Vector3::Dot(it.centre, r), ly = Vector3::Dot(it.centre, u),
                    lz = Vector3::Dot(it.centre, f);
        x0 = std::min(x0, lx - it.radius), x1 = std::max(x1, lx + it.radius);
        y0 = std::min(y0, ly - it.radius), y1 = std::max(y1, ly + it.radius);
        z0 = std::min(z0, lz - it.radius), z1 = std::max(z1, lz + it.radius);
    }
    // Without any receiver the bounds keep their starting values, 1e30 above -1e30, and there is
    // nothing to draw.
    if (x0 > x1) return false;
    // Square texels, snapped to the texel grid so edges stay put while the camera moves.
    const int size = std::clamp(gLight.shadowMapSize, 256, 4096);
    // The extra 2 percent makes room for the snapping below, which moves the corner by less than
    // one texel, at most 1/256 of the extent. A span of 10 becomes 10.21.
    const float extent = std::max(x1 - x0, y1 - y0) * 1.02f + 0.01f;
    const float texel = extent / static_cast<float>(size);
    // Rounds down to whole texels: with texels of 0.5 a corner at 3.27 moves to 3.0 and stays
    // there until the view has moved on by a texel.
    x0 = std::floor(x0 / texel) * texel;
    y0 = std::floor(y0 / texel) * texel;
    z0 -= 6.0f;  // casters above the view (between it and the light) still cast
    Matrix4x4 light;
    // The rows are the light's axes, so the matrix only turns the world. It needs no offset, since
    // the projection's bounds are measured along the same axes.
    light.at(0, 0) = r.x, light.at(0, 1) = r.y, light.at(0, 2) = r.z;
    light.at(1, 0) = u.x, light.at(1, 1) = u.y, light.at(1, 2) = u.z;
    light.at(2, 0) = f.x, light.at(2, 1) = f.y, light.at(2, 2) = f.z;
    sm.viewProj = Matrix4x4::Ortho(x0, x0 + extent, y0, y0 + extent, z0, z1 + 0.5f) * light;

    static std::vector<const MeshItem*> casters;
    static std::vector<Instance> instances;
    casters.clear();
    for (const MeshItem& it : scene.meshes) {
        // Unlit meshes do cast. The camera's frustum is not tested here, because something outside
        // the view can throw its shadow into it; the light's box is tested instead.
        if (!it.castShadows || it.transparent || it.dissolves || !(view.cullingMask & (1u << it.layer)))
            continue;
        const float lx = Vector3::Dot(it.centre, r), ly = Vector3::Dot(it.centre, u),
                    lz = Vector3::Dot(it.centre, f);
        if (lx + it.radius < x0 || lx - it.radius > x0 + extent || ly + it.radius < y0 ||
            ly - it.radius > y0 + extent || lz + it.radius < z0 || lz - it.radius > z1 + 0.5f)
            continue;
        casters.push_back(&it);
    }
    // Ties in gather order, so the same casters come in the same order every frame.
    std::sort(casters.begin(), casters.end(), [](const MeshItem* a, const MeshItem* b) {
        // Uses the mesh as gathered, not the coarser one an earlier view may have picked, so the
        // shadow does not depend on a level of detail and the kept map stays valid.
        const Mesh *ma = GatheredMesh(*a).get(), *mb = GatheredMesh(*b).get();
        if (ma != mb) return ma < mb;
        if (a->castFirst != b->castFirst) return a->castFirst < b->castFirst;
        return a < b;
    });
    static std::vector<CasterKey> keys;
    // Keys are built in the order of the sorted casters, so two frames with the same casters give
    // equal lists.
    keys.resize(casters.size());
    for (std::size_t i = 0; i < casters.size(); ++i) {
        const MeshItem& it = *casters[i];
        CasterKey& k = keys[i];
        k.mesh = GatheredMesh(it).get();
        k.version = k.mesh->version;
        k.first = it.castFirst;
        k.count = CastCount(it);
        std::memcpy(k.model, it.model.m, sizeof k.model);
    }
    // Comes before the comparison because a new size clears `drawn` and thereby forces a redraw.
    EnsureShadowMap(size);
    sm.valid = true;
    // Same light and same casters: the depth texture is still right, and the pass ends without a
    // GL draw.
    if (sm.drawn && std::memcmp(sm.drawnViewProj.m, sm.viewProj.m, sizeof sm.viewProj.m) == 0 &&
        keys == sm.drawnCasters)
        return true;
    sm.drawn = true;
    sm.drawnViewProj = sm.viewProj;
    // Swapping instead of copying leaves the former list's memory in `keys` for the next frame.
    sm.drawnCasters.swap(keys);
    ++gStats.shadowMapsDrawn;

    instances.resize(casters.size());
    for (std::size_t i = 0; i < casters.size(); ++i) ToInstance(*casters[i], instances[i]);
    UploadInstances(instances);
    glBindFramebuffer(GL_FRAMEBUFFER, sm.fbo);
    glViewport(0, 0, size, size);
    // A scissor or a disabled depth mask left over from earlier drawing would limit or block the
    // clear below.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);  // closed meshes: both sides give the same nearest depth
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth a little away from the light, more on slanted faces, so that a lit
    // surface does not shadow itself through rounding.
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(g.depthProgram);
    glUniformMatrix4fv(g.depthViewProj, 1, GL_FALSE, sm.viewProj.m);
    glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
    for (std::size_t i = 0; i < casters.size();) {
        std::size_t j = i + 1;
        // The sort put equal mesh ranges side by side; j runs to the end of the group and i serves
        // as its first instance. Casters A, A, B give a draw of 2 from instance 0 and one of 1
        // from instance 2.
        while (j < casters.size() && GatheredMesh(*casters[j]) == GatheredMesh(*casters[i]) &&
               casters[j]->castFirst == casters[i]->castFirst &&
               CastCount(*casters[j]) == CastCount(*casters[i]))
            ++j;
        GpuMesh* m = MeshFor(GatheredMesh(*casters[i]));
        glBindVertexArray(m->vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
        PointInstances(i);
        glDrawElementsInstanced(
            GL_TRIANGLES, static_cast<GLsizei>(CastCount(*casters[i])), GL_UNSIGNED_INT,
            reinterpret_cast<void*>(std::size_t{casters[i]->castFirst} * sizeof(std::uint32_t)),
            static_cast<GLsizei>(j - i));
        ++gStats.drawCalls;
        i = j;
    }
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    gStats.shadowCasters += static_cast<int>(casters.size());
    return true;
}

// A screen camera's clear colour as a sky: lighter at the top, deeper at the bottom.
void DrawBackground(const View& view) {
    Gpu& g = G();
    const Color c = view.background;
    auto lift = [](Color k, float mul, float add) {
        return Color{std::min(1.0f, k.r * mul + add), std::min(1.0f, k.g * mul + add),
                     std::min(1.0f, k.b * mul + add), 1};
    };
    // A channel at 0.5 becomes 0.5 * 1.08 + 0.08 = 0.62 at the top and 0.31 at the bottom; the cap
    // at 1 keeps bright colours in range.
    const Color32 top = Color32::From(lift(c, 1.08f, 0.08f)), bottom = Color32::From(lift(c, 0.62f, 0.0f));
    static std::vector<UIVertex> quad;
    quad.clear();
    auto V = [](float x, float y, Color32 col) {
        UIVertex v;
        v.position = {x, y, 0};
        v.color = col;
        v.uv0 = {0.5f, 0.5f};
        return v;
    };
    quad = {V(0, 0, bottom), V(0, 1, top), V(1, 1, top), V(0, 0, bottom), V(1, 1, top), V(1, 0, bottom)};
    glEnable(GL_DEPTH_TEST);
    // The sky has depth 1, the value the depth buffer is normally cleared to, so the test must
    // accept equality. It writes no depth itself.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(g.skyProgram);
    // z = 0 maps to the far plane (depth 1): behind everything drawn.
    Matrix4x4 unit = Matrix4x4::Ortho(0, 1, 0, 1, -1, 1);
    unit.at(2, 2) = 0;
    unit.at(2, 3) = 1;
    glUniformMatrix4fv(g.skyMatrix, 1, GL_FALSE, unit.m);
    DrawQuads(quad, 0, quad.size());
    glDepthMask(GL_TRUE);
}

// The view's uniforms on both mesh programs.
void SetMeshUniforms(const View& view, const Matrix4x4& viewProj, bool shadows) {
    const Gpu& g = G();
    const Vector3 ld = gLight.direction.normalized();
    const Matrix4x4 none;
    // Uniform values are stored in each program, so both variants get the full set whether or not
    // the view uses them.
    for (const MeshShader& m : g.mesh) {
        glUseProgram(m.program);
        glUniformMatrix4fv(m.viewProj, 1, GL_FALSE, viewProj.m);
        glUniform1i(m.texture, 0);
        glUniform3f(m.lightDir, ld.x, ld.y, ld.z);
        glUniform3f(m.lightColor, gLight.color.r, gLight.color.g, gLight.color.b);
        glUniform3f(m.ambient, gLight.ambient.r, gLight.ambient.g, gLight.ambient.b);
        glUniform3f(m.ground, gLight.ground.r, gLight.ground.g, gLight.ground.b);
        glUniform3f(m.eye, view.position.x, view.position.y, view.position.z);
        glUniform1i(m.shadows, shadows ? 1 : 0);
        // The shadow map is read from texture unit 1 and the mesh's texture from unit 0; DrawView
        // binds them to match.
        glUniform1i(m.shadowMap, 1);
        glUniformMatrix4fv(m.lightViewProj, 1, GL_FALSE, shadows ? g.shadow.viewProj.m : none.m);
    }
}

// How the view being drawn turns a world sphere into pixels: clip w of its centre from the
// view-projection's last row, and the pixels per unit of size at w = 1.
struct DetailScale {
    Vector4 w;
    float pixels = 0;
} gDetail;

// A projection entry of 1.732 and a viewport 1080 pixels high give 1.732 * 540 = 935 pixels per
// unit at w = 1. A sphere of radius 0.5 at w = 10 then covers 2 * 0.5 * 935 / 10 = 93.5 pixels.
// Must be called for a view before its items are looked at.
void SetDetailScale(const Matrix4x4& projection, const Matrix4x4& viewProj, int viewportHeight) {
    gDetail.w = {viewProj.at(3, 0), viewProj.at(3, 1), viewProj.at(3, 2), viewProj.at(3, 3)};
    gDetail.pixels = std::abs(projection.at(1, 1)) * static_cast<float>(viewportHeight) * 0.5f;
}

// A whole mesh with a coarser stand-in draws that where its bounding sphere covers fewer pixels
// across than the stand-in's limit, in the view set by SetDetailScale.
void PickDetail(MeshItem& it) {
    if (!it.gathered) it.gathered = it.mesh;
    // Items are shared by all views of the frame, so the choice of the previous view is undone
    // before this one makes its own.
    if (it.mesh != it.gathered) {  // a coarser one in the last view
        it.mesh = it.gathered;
        it.firstIndex = it.castFirst;
        it.indexCount = it.castCount;
    }
    const Mesh& mesh = **it.mesh;
    if (!mesh.coarser || mesh.coarser->indices.empty() || it.castFirst != 0 ||
        it.castCount != mesh.indices.size())
        return;
    const Vector4& r = gDetail.w;
    const float w = r.x * it.centre.x + r.y * it.centre.y + r.z * it.centre.z + r.w;
    // Both sides are multiplied by w instead of dividing: 935 against a limit of 120 * 10 = 1200
    // picks the coarser mesh, where 93.5 is below 120. A centre level with the eye or behind it
    // has no useful size and keeps the full mesh.
    if (w <= 0 || 2.0f * it.radius * gDetail.pixels >= mesh.coarserBelow * w) return;
    it.mesh = &mesh.coarser;
    MeshFor(mesh.coarser);
    it.firstIndex = 0;
    it.indexCount = static_cast<std::uint32_t>(mesh.coarser->indices.size());
}

// A stacking mesh's bottom faces look straight down and its top faces straight up: from an eye
// above its top they all turn away (and from below the top ones), so they are left out before
// the vertex work rather than culled after it; a round one seen from above draws only the sides
// toward the eye. Sheets and coins are seen from above. Picks the mesh's level of detail for the
// view first.
void DropFacesTurnedAway(MeshItem& it, const Vector3& eye) {
    PickDetail(it);
    const Mesh& mesh = **it.mesh;
    // A sidesEnd of 0 marks a mesh without this ordering of its faces. The indices are bottom
    // faces up to sidesFirst, sides up to sidesEnd and top faces after that, so the item must
    // cover the whole mesh for these positions to hold.
    if (mesh.sidesEnd == 0 || it.castFirst != 0 ||
        (it.mesh == it.gathered && it.castCount != mesh.indices.size()))
        return;
    // The handle is not 0 here: GatherMesh or PickDetail has passed this mesh through MeshFor.
    const GpuMesh& gm = G().meshes[mesh.gpuHandle - 1];
    // The eye's height in the mesh's own axes: row y of the inverse model, (c2 x c0) / det.
    const Matrix4x4& m = it.model;
    const Vector3 c0{m.at(0, 0), m.at(1, 0), m.at(2, 0)}, c1{m.at(0, 1), m.at(1, 1), m.at(2, 1)},
        c2{m.at(0, 2), m.at(1, 2), m.at(2, 2)};
    const float det = Vector3::Dot(c0, Vector3::Cross(c1, c2));
    const auto total = static_cast<std::uint32_t>(mesh.indices.size());
    // The runs are used only if all of them lie inside the index list; the 64-bit product keeps
    // large values from wrapping.
    const bool around = mesh.aroundRuns > 0 && mesh.aroundFirst >= mesh.sidesEnd &&
                        mesh.aroundFirst + std::uint64_t{mesh.aroundRuns} * mesh.aroundLength <= total;
    // By default everything is drawn except the runs, which repeat faces from the part before
    // them. This also holds for an eye between the mesh's bottom and top.
    std::uint32_t first = 0, end = around ? mesh.aroundFirst : total;
    // A flattened matrix has no inverse, so the eye's position in the mesh cannot be found and
    // nothing is left out.
    if (std::abs(det) > 1e-12f) {
        const Vector3 d{eye.x - m.at(0, 3), eye.y - m.at(1, 3), eye.z - m.at(2, 3)};
        const float y = Vector3::Dot(Vector3::Cross(c2, c0), d) / det;
        if (y > gm.yMax && around) {
            // The run of the eye's azimuth in the mesh's axes (rows x and z of the inverse).
            const float x = Vector3::Dot(Vector3::Cross(c1, c2), d) / det,
                        z = Vector3::Dot(Vector3::Cross(c0, c1), d) / det;
            const auto runs = static_cast<int>(mesh.aroundRuns);
            const float turns = std::atan2(z, x) * (1.0f / 6.2831853f);  // -0.5 .. 0.5
            // With 8 runs an eye at 90 degrees is a quarter turn and falls in run 2; at -90
            // degrees the result is -2, which the next line wraps to 6. The wrap adds the count
            // because % keeps the sign in C++.
            int k = static_cast<int>(std::floor(turns * static_cast<float>(runs)));
            k = ((k % runs) + runs) % runs;
            first = mesh.aroundFirst + static_cast<std::uint32_t>(k) * mesh.aroundLength;
            end = first + mesh.aroundLength;
        } else if (y > gm.yMax) {
            // From above, the bottom faces at the front of the list are skipped; from below, the
            // top faces at its end.
            first = mesh.sidesFirst;
        } else if (y < gm.yMin) {
            end = mesh.sidesEnd;
        }
    }
    it.firstIndex = first;
    it.indexCount = end - first;
}

// Draws one camera into its part of the target: shadow map, clear, culling and sorting, opaque
// meshes, sky, then blended things from back to front. It expects the frame's gathered scene and a
// target that exists already.
void DrawView(const View& view, Scene3D& scene, int vx, int vy, int vw, int vh, GLuint targetFbo) {
    Gpu& g = G();
    Matrix4x4 viewProjEarly = view.projection * view.view;
    gClock.Mark(Pass::Gather);
    // The screen cameras get the key light's shadows (drawn first: it has its own target).
    const bool shadows = gLight.shadows && !view.target && DrawShadowMap(view, scene, Frustum(viewProjEarly));
    gClock.Mark(Pass::Shadows);
    // The shadow sampler always has a depth texture on its unit (made before the target is bound:
    // making one binds its own framebuffer).
    if (!g.shadow.fbo) EnsureShadowMap(256);
    glBindFramebuffer(GL_FRAMEBUFFER, targetFbo);
    glViewport(vx, vy, vw, vh);
    // glClear ignores the viewport, so the scissor confines it; a camera with a small rectangle
    // would otherwise wipe the others' pictures.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    GLbitfield clear = 0;
    if (view.clearColor) {
        glClearColor(view.background.r, view.background.g, view.background.b, view.background.a);
        clear |= GL_COLOR_BUFFER_BIT;
    }
    if (view.clearDepth) clear |= GL_DEPTH_BUFFER_BIT;
    // Clearing depth obeys the depth mask, which has to be on here whatever was drawn before.
    glDepthMask(GL_TRUE);
    if (clear) glClear(clear);
    glDisable(GL_SCISSOR_TEST);

    Matrix4x4 viewProj = view.projection * view.view;
    SetDetailScale(view.projection, viewProj, vh);
    // Front faces wind clockwise on screen for the engine's (left-handed) view and projection; a
    // view or projection that mirrors flips that.
    bool viewMirrored = Det3(view.view) * Det3(view.projection) < 0;
    // Kept across views and frames, so a steady frame allocates nothing here.
    static std::vector<SortedItem> opaque;
    static std::vector<TransparentEntry> transparent;
    static BatchTable batches;
    opaque.clear();
    transparent.clear();
    batches.Clear();
    Frustum frustum(viewProj);
    const Vector3 eye = view.position, ahead = view.forward;
    for (MeshItem& it : scene.meshes) {
        // One bit per layer: layer 3 is drawn when bit 8 of the mask's value is set.
        if (!(view.cullingMask & (1u << it.layer))) continue;
        if (!frustum.Sees(it.centre, it.radius)) {
            ++gStats.culled;
            continue;
        }
        // Has to come before batching, since it changes the mesh and the index range that make up
        // the batch. Items outside the view are already gone, so no work is spent on them.
        DropFacesTurnedAway(it, view.position);
        if (it.transparent) {
            // Blended meshes are sorted by their origin, the matrix's last column, along the view
            // direction; opaque ones use the centre of their sphere.
            Vector3 p{it.model.at(0, 3), it.model.at(1, 3), it.model.at(2, 3)};
            transparent.push_back({Vector3::Dot(p - view.position, view.forward), 0, it.queue, &it});
        } else {
            // The batch's index for now; its rank once every batch is known.
            opaque.push_back(
                {std::uint64_t{batches.Find(it)} << 32 | DepthBits(Vector3::Dot(it.centre - eye, ahead)),
                 &it});
        }
    }
    for (const SpriteItem& s : scene.sprites) {
        if (!(view.cullingMask & (1u << s.layer))) continue;
        Vector3 p{s.model.at(0, 3), s.model.at(1, 3), s.model.at(2, 3)};
        transparent.push_back(
            {Vector3::Dot(p - view.position, view.forward), s.renderer->sortingOrder, 3000, nullptr, &s});
    }
    for (const ParticleItem& pi : scene.particles) {
        if (!(view.cullingMask & (1u << pi.layer))) continue;
        transparent.push_back({Vector3::Dot(pi.position - view.position, view.forward),
                               pi.system->sortingOrder, 3000, nullptr, nullptr, &pi});
    }
    // By batch, and within one nearest first: what is hidden behind fails the early depth test
    // instead of being shaded (stacks of notes hide most of their sheets). Keys are the batch's
    // rank above the depth, sorted as plain integers.
    batches.Rank();
    for (SortedItem& o : opaque)
        o.key = std::uint64_t{batches.RankOf(static_cast<std::uint32_t>(o.key >> 32))} << 32 |
                (o.key & 0xffffffffu);
    std::sort(opaque.begin(), opaque.end(),
              [](const SortedItem& a, const SortedItem& b) { return a.key < b.key; });
    // Ties keep the order gathered (a stable sort without the temporary buffer each frame);
    // sprites and particles sit in queue 3000.
    for (std::size_t i = 0; i < transparent.size(); ++i) transparent[i].seq = static_cast<std::uint32_t>(i);
    std::sort(transparent.begin(), transparent.end(),
              [](const TransparentEntry& a, const TransparentEntry& b) {
                  // Queue first, then sorting order, and only then distance with the farthest
                  // first, so an explicit order wins over depth.
                  if (a.queue != b.queue) return a.queue < b.queue;
                  if (a.order != b.order) return a.order < b.order;
                  if (a.distance != b.distance) return a.distance > b.distance;
                  return a.seq < b.seq;
              });

    // One instance buffer for the view: opaque runs first, then the transparent meshes in order.
    static std::vector<Instance> instances;
    static std::vector<Run> opaqueRuns;
    // Sized for the largest case; sprites and particles take no instance, so the list is cut to
    // the number written before the upload.
    instances.resize(opaque.size() + transparent.size());
    opaqueRuns.clear();
    std::size_t n = 0;
    for (std::size_t i = 0; i < opaque.size(); ++i) {
        ToInstance(*opaque[i].item, instances[n]);
        // Items of equal rank can still differ in index count, and one draw cannot mix those.
        // Counts of 600, 600, 900 and 600 give runs of 2, 1 and 1.
        if (i > 0 && opaque[i].key >> 32 == opaque[i - 1].key >> 32 &&
            opaque[i].item->indexCount == opaque[i - 1].item->indexCount)
            ++opaqueRuns.back().count;
        else
            opaqueRuns.push_back({opaque[i].item, n, 1});
        ++n;
    }
    std::size_t transparentBase = n;
    // The blended meshes follow in sorted order, and the drawing loop below counts them off in the
    // same order through nextInstance.
    for (const TransparentEntry& t : transparent)
        if (t.mesh) ToInstance(*t.mesh, instances[n++]);
    instances.resize(n);
    UploadInstances(instances);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    SetMeshUniforms(view, viewProj, shadows);
    // Back to unit 0 afterwards, because DrawRuns and TextureFor bind to whichever unit is active.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, g.shadow.depth);
    glActiveTexture(GL_TEXTURE0);
    DrawRuns(opaqueRuns, viewMirrored);
    gClock.Mark(Pass::Opaque);
    // The sky after the opaque meshes, at the far plane: only the pixels they left are shaded.
    if (view.clearColor && !view.target && gLight.skyGradient) DrawBackground(view);
    gClock.Mark(Pass::Sky);

    if (transparent.empty()) return;
    // Back to front; consecutive meshes of one batch share a draw, sprites gather into one
    // stream per texture run.
    glEnable(GL_BLEND);
    // Alpha has its own factors so that the target's coverage adds up: 0.5 drawn over 1 gives 0.5
    // + 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Blended things are still hidden by opaque ones but write no depth, so they do not cut each
    // other out.
    glDepthMask(GL_FALSE);
    static std::vector<Run> runs;
    static std::vector<UIVertex> quads;
    std::size_t nextInstance = transparentBase;
    Matrix4x4 spriteMatrix = viewProj;
    for (std::size_t i = 0; i < transparent.size();) {
        if (transparent[i].mesh) {
            runs.clear();
            while (i < transparent.size() && transparent[i].mesh) {
                const MeshItem* m = transparent[i].mesh;
                // Only neighbours are joined; gathering equal meshes from farther along would
                // break the back-to-front order.
                if (!runs.empty() && SameBatch(*runs.back().item, *m))
                    ++runs.back().count;
                else
                    runs.push_back({m, nextInstance, 1});
                ++nextInstance;
                ++i;
            }
            // The sprite and particle branches switch culling off, so it is set again for each
            // group of meshes.
            glEnable(GL_CULL_FACE);
            DrawRuns(runs, viewMirrored);
        } else if (transparent[i].particles) {
            // Set for every system because a group of meshes in between leaves its own program in
            // use.
            glUseProgram(g.quadProgram);
            glUniformMatrix4fv(g.quadMatrix, 1, GL_FALSE, spriteMatrix.m);
            glUniform1i(g.quadTexture, 0);
            glDisable(GL_CULL_FACE);
            quads.clear();
            const ParticleItem& pi = *transparent[i].particles;
            ParticleQuads(pi, view, quads);
            glBindTexture(GL_TEXTURE_2D, TextureFor(ParticleTexture(*pi.system)));
            if (!quads.empty()) DrawQuads(quads, 0, quads.size());
            ++i;
        } else {
            glUseProgram(g.quadProgram);
            glUniformMatrix4fv(g.quadMatrix, 1, GL_FALSE, spriteMatrix.m);
            glUniform1i(g.quadTexture, 0);
            glDisable(GL_CULL_FACE);
            while (i < transparent.size() && transparent[i].sprite) {
                const std::shared_ptr<Texture>& tex = transparent[i].sprite->renderer->sprite->texture;
                quads.clear();
                // Neighbouring sprites with the same texture become one draw; the first different
                // texture or other kind of entry ends it and keeps the order intact.
                while (i < transparent.size() && transparent[i].sprite &&
                       transparent[i].sprite->renderer->sprite->texture == tex) {
                    SpriteQuad(*transparent[i].sprite, quads);
                    ++i;
                }
                glBindTexture(GL_TEXTURE_2D, TextureFor(tex));
                DrawQuads(quads, 0, quads.size());
            }
        }
    }
    // Restored because later clears and opaque passes rely on writing depth.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    gClock.Mark(Pass::Transparent);
}

void ViewportOf(const View& v, int w, int h, int& x, int& y, int& vw, int& vh) {
    float x0 = std::clamp(v.rect.x, 0.0f, 1.0f), y0 = std::clamp(v.rect.y, 0.0f, 1.0f);
    float x1 = std::clamp(v.rect.xMax(), 0.0f, 1.0f), y1 = std::clamp(v.rect.yMax(), 0.0f, 1.0f);
    // Edges are rounded, not sizes, so neighbours meet without a gap or an overlap. Two halves of
    // 101 pixels: the shared edge at 50.5 rounds to 51, giving widths of 51 and 50.
    x = static_cast<int>(std::lround(x0 * static_cast<float>(w)));
    y = static_cast<int>(std::lround(y0 * static_cast<float>(h)));
    // An inverted or empty rectangle gives 0, and RenderFrame skips such a view.
    vw = std::max(0, static_cast<int>(std::lround(x1 * static_cast<float>(w))) - x);
    vh = std::max(0, static_cast<int>(std::lround(y1 * static_cast<float>(h))) - y);
}

// Draws the interface at the output's full size, in the order of its batches. The canvases are
// refreshed before the list is built from them, and depth plays no part, so later batches cover
// earlier ones.
void DrawInterface(int w, int h) {
    Gpu& g = G();
    static UIDrawList list;
    list.Clear();
    UI::RefreshCanvases();
    UI::BuildDrawList(list);
    gStats.uiBatches = static_cast<int>(list.batches.size());
    if (list.batches.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(g.quadProgram);
    Matrix4x4 ortho = ScreenOrtho(w, h);
    glUniformMatrix4fv(g.quadMatrix, 1, GL_FALSE, ortho.m);
    glUniform1i(g.quadTexture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(g.quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.quadVbo);
    // The whole list goes up once; batches draw sub-ranges.
    auto bytes = static_cast<GLsizeiptr>(list.vertices.size() * sizeof(UIVertex));
    if (bytes > g.quadCapacity)
        g.quadCapacity = std::max<GLsizeiptr>(bytes, 4096 * static_cast<GLsizeiptr>(sizeof(UIVertex)));
    glBufferData(GL_ARRAY_BUFFER, g.quadCapacity, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, list.vertices.data());
    for (const UIDrawBatch& b : list.batches) {
        if (b.vertexCount == 0) continue;
        if (b.clipped) {
            glEnable(GL_SCISSOR_TEST);
            // Rounded outwards, the position down and the size up: x = 10.4 and width 20.2 become
            // 10 and 21.
            glScissor(static_cast<GLint>(std::floor(b.clip.x)), static_cast<GLint>(std::floor(b.clip.y)),
                      static_cast<GLsizei>(std::max(0.0f, std::ceil(b.clip.width))),
                      static_cast<GLsizei>(std::max(0.0f, std::ceil(b.clip.height))));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, TextureFor(b.texture));
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.firstVertex), static_cast<GLsizei>(b.vertexCount));
        ++gStats.drawCalls;
    }
    // The last batch may have left the scissor on, which would cut off whatever is drawn next.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}

void DrawOverlay(int w, int h, bool console) {
    static std::vector<UIVertex> verts;
    verts.clear();
    // Only the console's source depends on the flag. All sources write to one list and share a
    // draw, so the ones added later lie on top.
    if (gOverlay && console) gOverlay(w, h, verts);
    for (const auto& more : gMoreOverlays) more(w, h, verts);
    if (verts.empty()) return;
    Gpu& g = G();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(g.quadProgram);
    Matrix4x4 ortho = ScreenOrtho(w, h);
    glUniformMatrix4fv(g.quadMatrix, 1, GL_FALSE, ortho.m);
    glUniform1i(g.quadTexture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g.white);
    DrawQuads(verts, 0, verts.size());
    glDisable(GL_BLEND);
}

}  // namespace

// Hands out the settings themselves; changes are read by the next frame, without any call to apply
// them.
LightSettings& Light() { return gLight; }

// Builds each program the renderer uses with the chosen header and throws it away, so it needs a
// current context but leaves the running renderer's programs alone. `errors` gathers the messages
// of all failures, not just the first, and empty means success.
bool CheckShaders(bool es, std::string& errors) {
    errors.clear();
    const char* header = es ? shaders::kEsHeader : shaders::kDesktopHeader;
    GLuint a = Link(shaders::kMeshVertex, shaders::kMeshFragment, header, &errors);
    const std::string dissolving = std::string(header) + "#define DISSOLVE 1\n";
    glDeleteProgram(Link(shaders::kMeshVertex, shaders::kMeshFragment, dissolving.c_str(), &errors));
    GLuint b = Link(shaders::kQuadVertex, shaders::kQuadFragment, header, &errors);
    GLuint c = Link(shaders::kDepthVertex, shaders::kDepthFragment, header, &errors);
    GLuint d = Link(shaders::kQuadVertex, shaders::kEdgeSmoothFragment, header, &errors);
    glDeleteProgram(Link(shaders::kQuadVertex, shaders::kSkyFragment, header, &errors));
    glDeleteProgram(a);
    glDeleteProgram(b);
    glDeleteProgram(c);
    glDeleteProgram(d);
    return errors.empty();
}
const FrameStats& LastFrameStats() { return gStats; }
void SetPassTiming(bool on, bool wallClock) {
    gTimePasses = on;
    gPassWallClock = wallClock;
}
// Zero for all passes unless timing was on during the last frame.
const PassTimes& LastPassTimes() { return gPassTimes; }
// Replaces the single console source, while AddOverlaySource appends to a list that is never
// shortened. Both callbacks get the output size and add their triangles to the shared list.
void SetOverlaySource(std::function<void(int, int, std::vector<UIVertex>&)> source) {
    gOverlay = std::move(source);
}
void AddOverlaySource(std::function<void(int, int, std::vector<UIVertex>&)> source) {
    gMoreOverlays.push_back(std::move(source));
}

// Draws a whole frame into `fbo`: gather once, draw each view, bring the screen picture to the
// output, then interface and overlays on top at full size. A context must be current. Scaling,
// multisampling and edge smoothing put an extra target between the cameras and the output.
void RenderFrame(int width, int height, std::uint32_t fbo, bool withOverlay) {
    if (width <= 0 || height <= 0) return;
    Prepare();
    Gpu& g = G();
    gStats = {};
    gPassTimes = {};
    gClock.Start();
    // Looking for dead meshes and textures costs a walk over all slots, so it is done every 120
    // frames only.
    if (++g.frames % 120 == 0) CollectGarbage();

    static Scene3D scene;
    Gather(scene);
    float scale = std::clamp(Application::renderScale(), 0.05f, 1.0f);
    // At 1920 by 1080 a scale of 0.5 gives 960 by 540; at least one pixel remains in each
    // direction.
    int sw = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
    int sh = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
    bool scaled = sw != width || sh != height;

    static std::vector<View> views;
    GatherViews(sw, sh, views);
    gStats.cameras = static_cast<int>(views.size());
    // Multisampled screen pass: resolved into the scaled target (same size and format), which
    // then goes up to the output.
    static GLint maxSamples = -1;
    // Asked once and kept, as the query needs a context and the answer serves every frame.
    if (maxSamples < 0) glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    const int samples = std::clamp(gLight.msaa, 0, std::max(0, static_cast<int>(maxSamples)));
    const bool smooth = gLight.smoothEdges;
    // A direct path to the output remains only when the size matches and neither multisampling nor
    // smoothing is on.
    const bool viaScaled = scaled || samples > 0 || smooth;
    GLuint screenFbo = fbo;
    bool screenStarted = false;
    for (const View& v : views) {
        int x, y, vw, vh;
        GLuint target = 0;
        if (v.target) {
            // Called first so that the texture and its framebuffer exist at the current size; the
            // slot then supplies the name.
            TextureFor(v.target);
            GpuTexture* s = TextureSlot(v.target);
            target = s->fbo;
            ViewportOf(v, s->width, s->height, x, y, vw, vh);
        } else {
            // The screen target is made and cleared at the first camera that draws to it, and only
            // then. Later screen cameras draw over what is there.
            if (!screenStarted) {
                screenStarted = true;
                if (viaScaled) EnsureTextureTarget(g.scaled, sw, sh);
                if (samples > 0) EnsureTarget(g.msaa, sw, sh, samples);
                screenFbo = samples > 0 ? g.msaa.fbo : (viaScaled ? g.scaled.fbo : fbo);
                glBindFramebuffer(GL_FRAMEBUFFER, screenFbo);
                glViewport(0, 0, sw, sh);
                glClearColor(0, 0, 0, 1);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            }
            target = screenFbo;
            ViewportOf(v, sw, sh, x, y, vw, vh);
        }
        if (vw > 0 && vh > 0) DrawView(v, scene, x, y, vw, vh, target);
    }
    if (!screenStarted) {
        // With no camera on the screen the output is cleared to black, so the interface does not
        // land on an old picture.
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (viaScaled) {
        if (samples > 0) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, g.msaa.fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.scaled.fbo);
            // Resolving samples requires equal rectangles on both sides, so it cannot scale at the
            // same time. That is why the picture goes through the single-sample target first.
            glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        if (smooth) {
            // One pass from the scaled texture to the output: smoothing the edges on the way up.
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glViewport(0, 0, width, height);
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_BLEND);
            glDisable(GL_CULL_FACE);
            glUseProgram(g.smoothProgram);
            Matrix4x4 unit = Matrix4x4::Ortho(0, 1, 0, 1, -1, 1);
            glUniformMatrix4fv(g.smoothMatrix, 1, GL_FALSE, unit.m);
            glUniform1i(g.smoothTexture, 0);
            // The size of one pixel of the scaled picture in texture coordinates, 1/960 by 1/540
            // in the example of half scale.
            glUniform2f(g.smoothTexel, 1.0f / static_cast<float>(sw), 1.0f / static_cast<float>(sh));
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, g.scaled.texture);
            static std::vector<UIVertex> quad;
            auto V = [](float x, float y) {
                UIVertex v;
                v.position = {x, y, 0};
                v.uv0 = {x, y};
                return v;
            };
            quad = {V(0, 0), V(0, 1), V(1, 1), V(0, 0), V(1, 1), V(1, 0)};
            DrawQuads(quad, 0, quad.size());
        } else {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, g.scaled.fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
            // Linear filtering when the sizes differ; at equal size every pixel is copied as it
            // is.
            glBlitFramebuffer(0, 0, sw, sh, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                              scaled ? GL_LINEAR : GL_NEAREST);
            ++gStats.drawCalls;
        }
    }
    gClock.Mark(Pass::Upscale);
    // From here on the full output size applies, so text and interface stay sharp at any render
    // scale.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, width, height);
    DrawInterface(width, height);
    // The console only on screen; the other overlays (frame times) in screenshots too.
    DrawOverlay(width, height, withOverlay);
    gClock.Mark(Pass::Interface);
    glBindVertexArray(0);
    // Slots in use are all slots less the free ones.
    gStats.gpuMeshes = static_cast<int>(g.meshes.size() - g.freeMeshes.size());
    gStats.gpuTextures = static_cast<int>(g.textures.size() - g.freeTextures.size());
}

// Frees everything the renderer made on the GPU. The context that owns these objects has to be
// current, and it has to happen before that context goes away. The next RenderFrame builds all of
// it again.
void ResetGpuObjects() {
    Gpu& g = G();
    // Tells the draw caches that their remembered slots are void, even if a new slot later gets
    // the same number.
    ++gGpuGeneration;
    if (g.ready) {
        for (GpuMesh& m : g.meshes) {
            if (m.vao) glDeleteVertexArrays(1, &m.vao);
            if (m.vbo) glDeleteBuffers(1, &m.vbo);
            if (m.ibo) glDeleteBuffers(1, &m.ibo);
        }
        for (GpuTexture& t : g.textures) ReleaseTexture(t);
        ReleaseTarget(g.scaled);
        ReleaseTarget(g.capture);
        ReleaseTarget(g.msaa);
        if (g.shadow.fbo) glDeleteFramebuffers(1, &g.shadow.fbo);
        if (g.shadow.depth) glDeleteTextures(1, &g.shadow.depth);
        glDeleteProgram(g.depthProgram);
        glDeleteProgram(g.smoothProgram);
        glDeleteProgram(g.skyProgram);
        for (const MeshShader& m : g.mesh) glDeleteProgram(m.program);
        glDeleteProgram(g.quadProgram);
        glDeleteBuffers(1, &g.instanceVbo);
        glDeleteBuffers(1, &g.quadVbo);
        glDeleteVertexArrays(1, &g.quadVao);
        glDeleteTextures(1, &g.white);
    }
    // Meshes and textures keep their old handles, but those no longer match a slot, so MeshFor and
    // TextureSlot assign new ones.
    g = Gpu{};
}

// Renders one extra frame into an own target and copies it to memory as RGBA, bottom row first as
// GL delivers it. The statistics and pass times then describe this frame. On a bad size or without
// a context it returns false and gives the reason in `why`.
bool Readback(int width, int height, std::vector<std::uint8_t>& rgba, std::string& why) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        why = "bad readback size " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    if (!EnsureContext(why)) return false;
    Prepare();
    Gpu& g = G();
    // Single-sampled, because pixels cannot be read from a multisampled framebuffer directly.
    EnsureTarget(g.capture, width, height);
    int oldW = Screen::width(), oldH = Screen::height();
    // The interface and cameras may ask for the screen size, so it is set to the picture's for
    // this one frame and put back afterwards.
    Screen::SetSize(width, height);
    RenderFrame(width, height, g.capture.fbo, false);
    Screen::SetSize(oldW, oldH);
    // Widened before multiplying: 16384 * 16384 * 4 does not fit in 32 bits.
    rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.capture.fbo);
    // Rows are written without padding, which matches the size of the array.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // A GL error is logged, but the call still counts as done. The error may also stem from
    // something drawn earlier, since GL keeps it until asked.
    if (GLenum e = glGetError(); e != GL_NO_ERROR)
        Log::Warning("renderer: GL error " + std::to_string(e) + " in a readback");
    return true;
}

}  // namespace engine::render
