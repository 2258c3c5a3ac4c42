#include "platform/gfx/GlProgram.h"

#include <GLES3/gl3.h>

#include <vector>

#include "platform/Log.h"

namespace facet::gfx {
namespace {

std::string InfoLog(GLuint object, bool program) {
  GLint length = 0;
  if (program) {
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  } else {
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  }
  if (length <= 1) return "(no log)";
  std::vector<char> text(static_cast<std::size_t>(length));
  if (program) {
    glGetProgramInfoLog(object, length, nullptr, text.data());
  } else {
    glGetShaderInfoLog(object, length, nullptr, text.data());
  }
  return std::string(text.data());
}

GLuint Compile(const std::string& name, GLenum stage, const char* source, const std::string& defines) {
  // The #version line must come first; the defines go right after it.
  std::string text = source;
  std::size_t eol = text.find('\n');
  if (eol != std::string::npos) text.insert(eol + 1, defines);
  const char* src = text.c_str();
  GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &src, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    log::Error("renderer: the {} {} shader does not compile:\n{}", name,
               stage == GL_VERTEX_SHADER ? "vertex" : "fragment", InfoLog(shader, false));
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

unsigned BuildProgram(const std::string& name, const char* vertexSource, const char* fragmentSource,
                      const std::string& defines) {
  GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource, defines);
  GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource, defines);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    log::Error("renderer: the {} program does not link:\n{}", name, InfoLog(program, true));
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

}  // namespace facet::gfx
