/*
 * Builds GLSL programs in two steps: StartProgram issues the compiles and the link without asking
 * how they went, and FinishProgram asks, logs a failure and returns the program or 0. Status
 * queries can make the driver wait, so starting several programs before finishing the first lets
 * it overlap their work. Both steps need a current GL context.
 */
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
  // GL counts the terminating null in the length, so 1 is an empty log too.
  if (length <= 1) return "(no log)";
  std::vector<char> text(static_cast<std::size_t>(length));
  if (program) {
    glGetProgramInfoLog(object, length, nullptr, text.data());
  } else {
    glGetShaderInfoLog(object, length, nullptr, text.data());
  }
  return std::string(text.data());
}

GLuint Compile(GLenum stage, const char* source, const std::string& defines) {
  // The #version line must come first; the defines go right after it.
  std::string text = source;
  std::size_t eol = text.find('\n');
  // The defines must end with a newline, or the last one runs into the next source line; a source
  // without a line break gets none.
  if (eol != std::string::npos) text.insert(eol + 1, defines);
  const char* src = text.c_str();
  GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &src, nullptr);
  glCompileShader(shader);
  return shader;
}

// After a failed link: which stage did not compile, with its log.
void ReportCompile(const std::string& name, GLuint shader, const char* stage) {
  // Logs nothing for a stage that compiled, so it can be asked about both.
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok)
    log::Error("renderer: the {} {} shader does not compile:\n{}", name, stage, InfoLog(shader, false));
}

}  // namespace

PendingProgram StartProgram(std::string name, const char* vertexSource, const char* fragmentSource,
                            const std::string& defines) {
  PendingProgram p{.name = std::move(name)};
  p.vertex = Compile(GL_VERTEX_SHADER, vertexSource, defines);
  p.fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, defines);
  p.program = glCreateProgram();
  glAttachShader(p.program, p.vertex);
  glAttachShader(p.program, p.fragment);
  glLinkProgram(p.program);
  return p;
}

// Call it once for each pending program: the shader ids in p are given up here.
unsigned FinishProgram(const PendingProgram& p) {
  // A program links only when both stages compiled: one question tells both.
  GLint ok = 0;
  glGetProgramiv(p.program, GL_LINK_STATUS, &ok);
  if (!ok) {
    ReportCompile(p.name, p.vertex, "vertex");
    ReportCompile(p.name, p.fragment, "fragment");
    log::Error("renderer: the {} program does not link:\n{}", p.name, InfoLog(p.program, true));
  }
  // GL only marks an attached shader for deletion and frees it when its program is deleted, so a
  // linked program is unharmed.
  glDeleteShader(p.vertex);  // they go with the program
  glDeleteShader(p.fragment);
  if (!ok) {
    glDeleteProgram(p.program);
    return 0;
  }
  return p.program;
}

}  // namespace facet::gfx
