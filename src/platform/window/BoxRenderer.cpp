/*
 * Draws a world as lit boxes from one cube and one shader program. Init must succeed before Draw
 * is called: it builds the program, looks up the uniform locations and uploads the cube, and the
 * handles stay in the object until the destructor frees them. Draw sets the camera and light once
 * per frame, then gives each visible renderer its own model matrix, normal matrix and colour
 * before drawing the same vertices again.
 */
#include "platform/window/BoxRenderer.h"

#include <GLES3/gl3.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/Camera.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/render/MeshRenderer.h"

namespace facet::window {
namespace {

// The #version line has to be the first thing in the source, so the raw string opens with it.
// Locations 0 and 1 must match the attribute pointers set in Init.
constexpr const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProjection;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
void main() {
  vNormal = uNormalMatrix * aNormal;
  gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0);
}
)";

// The normal is normalised again because the normal matrix changes its length under scale. A face
// turned away from the light keeps 0.35 of its colour, one facing it squarely gets all of it.
constexpr const char* kFragmentShader = R"(#version 300 es
precision mediump float;
uniform vec4 uColor;
uniform vec3 uLightDirection;  // towards the light, normalised
in vec3 vNormal;
out vec4 fragColor;
void main() {
  float diffuse = max(dot(normalize(vNormal), uLightDirection), 0.0);
  fragColor = vec4(uColor.rgb * (0.35 + 0.65 * diffuse), uColor.a);
}
)";

// A unit cube centred on the origin: 6 faces of 2 triangles, each vertex with its face normal,
// so every face shades flat. Winding does not matter: nothing is culled.
struct Vertex {
  // Init takes the stride and the normal's offset from this layout, and both attributes are read
  // as three consecutive floats.
  float px, py, pz, nx, ny, nz;
};

// Gives 6 faces x 6 vertices = 36, the count Draw passes to glDrawArrays.
std::vector<Vertex> CubeVertices() {
  struct Face {
    glm::vec3 normal, u, v;  // two edges of the face
  };
  const Face faces[] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
  };
  std::vector<Vertex> out;
  for (const Face& f : faces) {
    // For the normal (1, 0, 0) the centre is (0.5, 0, 0), and the first corner comes out at (0.5,
    // -0.5, -0.5).
    glm::vec3 c = f.normal * 0.5f;
    glm::vec3 corners[4] = {c - 0.5f * f.u - 0.5f * f.v, c + 0.5f * f.u - 0.5f * f.v,
                            c + 0.5f * f.u + 0.5f * f.v, c - 0.5f * f.u + 0.5f * f.v};
    for (int i : {0, 1, 2, 0, 2, 3}) {
      glm::vec3 p = corners[i];
      out.push_back({p.x, p.y, p.z, f.normal.x, f.normal.y, f.normal.z});
    }
  }
  return out;
}

// Returns 0 on failure, which GL never hands out as a shader name, so Init can test the result
// directly.
unsigned Compile(GLenum kind, const char* source) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char info[1024] = {};
    glGetShaderInfoLog(shader, sizeof info, nullptr, info);
    log::Error("box renderer: {} shader does not compile: {}",
               kind == GL_VERTEX_SHADER ? "vertex" : "fragment", info);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// glm's constructor takes w first.
glm::quat ToGlm(Quat q) { return glm::quat(q.w, q.x, q.y, q.z); }
glm::vec3 ToGlm(Vec3 v) { return {v.x, v.y, v.z}; }

}  // namespace

// A handle still 0 was never created, so an object whose Init failed or never ran is destroyed
// correctly too.
BoxRenderer::~BoxRenderer() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
}

bool BoxRenderer::Init() {
  GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader);
  GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
  if (!vs || !fs) return false;
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  // The linked program no longer needs the shader objects; while attached they are only marked,
  // and go when the program does.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char info[1024] = {};
    glGetProgramInfoLog(program_, sizeof info, nullptr, info);
    log::Error("box renderer: program does not link: {}", info);
    return false;
  }
  uViewProjection_ = glGetUniformLocation(program_, "uViewProjection");
  uModel_ = glGetUniformLocation(program_, "uModel");
  uNormalMatrix_ = glGetUniformLocation(program_, "uNormalMatrix");
  uColor_ = glGetUniformLocation(program_, "uColor");
  uLightDirection_ = glGetUniformLocation(program_, "uLightDirection");

  std::vector<Vertex> cube = CubeVertices();
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  // The buffer must be bound before the attribute pointers are set: the vertex array records
  // whichever one is bound at that moment.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(cube.size() * sizeof(Vertex)), cube.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, nx)));
  glBindVertexArray(0);
  return glGetError() == GL_NO_ERROR;
}

void BoxRenderer::Draw(const World& world, int width, int height) {
  const Camera* camera = world.mainCamera();
  Color background = camera ? camera->background : Camera().background;
  glViewport(0, 0, width, height);
  glClearColor(background.r, background.g, background.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // A window without area is left here, before the aspect ratio divides by the height.
  if (width <= 0 || height <= 0) return;

  // The camera looks along its +z with y up and x to the right; GL's eye space looks along -z,
  // so the view flips z after undoing the camera's placement. The flip mirrors the winding of
  // every triangle, which is why faces are not culled: the depth test alone sorts them.
  glm::vec3 eye{0, 6, -10};
  // Without a camera the view runs from (0, 6, -10) through (0, 0, 6).
  glm::quat turn = ToGlm(Quat::LookRotation({0, -6, 16}));
  float fov = 60, nearPlane = 0.3f, farPlane = 1000;
  if (camera) {
    eye = ToGlm(camera->gameObject().position());
    turn = ToGlm(camera->gameObject().rotation());
    fov = camera->fieldOfView;
    nearPlane = camera->nearPlane;
    farPlane = camera->farPlane;
  }
  // Applied right to left: move the eye to the origin, undo the turn (the conjugate inverts a unit
  // quaternion), flip z. With the default view, (0, 0, 6) lands about 17.1 units down -z.
  glm::mat4 view = glm::scale(glm::mat4(1), {1, 1, -1}) * glm::mat4_cast(glm::conjugate(turn)) *
                   glm::translate(glm::mat4(1), -eye);
  float aspect = static_cast<float>(width) / static_cast<float>(height);
  glm::mat4 viewProjection = glm::perspective(glm::radians(fov), aspect, nearPlane, farPlane) * view;

  glEnable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glUseProgram(program_);
  glBindVertexArray(vao_);
  glUniformMatrix4fv(uViewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
  // Normalised, y is about 0.83, so the top of an upright box shades to about 0.89 of its colour.
  glm::vec3 light = glm::normalize(glm::vec3{-0.4f, 1.0f, -0.55f});
  glUniform3fv(uLightDirection_, 1, glm::value_ptr(light));

  for (const MeshRenderer* r : world.FindAll<MeshRenderer>()) {
    if (!r->isActiveAndEnabled()) continue;
    const GameObject& o = r->gameObject();
    glm::mat4 model = glm::translate(glm::mat4(1), ToGlm(o.position())) *
                      glm::mat4_cast(ToGlm(o.rotation())) * glm::scale(glm::mat4(1), ToGlm(o.lossyScale()));
    glm::mat3 linear(model);
    if (std::fabs(glm::determinant(linear)) < 1e-12f) continue;  // scaled flat to nothing: invisible
    // The inverse transpose keeps normals perpendicular to their faces under uneven scale. It
    // needs an invertible matrix, hence the determinant test first: a single side scaled to 0 is
    // enough to skip the box.
    glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
    const Color& c = r->material.color;
    glUniformMatrix4fv(uModel_, 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix3fv(uNormalMatrix_, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glUniform4f(uColor_, c.r, c.g, c.b, c.a);
    glDrawArrays(GL_TRIANGLES, 0, 36);
  }
  glBindVertexArray(0);
}

}  // namespace facet::window
