// Compiling and linking the renderer's GLSL ES 3.00 programs, with their logs on failure.
// Needs a current OpenGL ES 3.0 (or WebGL2) context.
#pragma once

#include <string>

namespace facet::gfx {

// A program on its way: compiled and linked as far as GL has got. Nothing waits for GL until
// FinishProgram asks how it went, so starting every program first lets GL work on all of them
// at once (a browser does it in another process, one round trip for all instead of three each).
struct PendingProgram {
  std::string name;
  unsigned program = 0, vertex = 0, fragment = 0;
};

// `defines` goes after the #version line of both stages (e.g. "#define UNLIT 1\n").
PendingProgram StartProgram(std::string name, const char* vertexSource, const char* fragmentSource,
                            const std::string& defines = "");
// The linked program, or 0 (and the compiler's or linker's log) when GL refused the sources.
unsigned FinishProgram(const PendingProgram& pending);

}  // namespace facet::gfx
