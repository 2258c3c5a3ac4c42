// Compiling and linking the renderer's GLSL ES 3.00 programs, with their logs on failure.
// Needs a current OpenGL ES 3.0 (or WebGL2) context.
#pragma once

#include <string>

namespace facet::gfx {

// A linked program, or 0 (and the compiler's or linker's log) when GL refuses the sources.
// `defines` goes after the #version line of both stages (e.g. "#define UNLIT 1\n").
unsigned BuildProgram(const std::string& name, const char* vertexSource, const char* fragmentSource,
                      const std::string& defines = "");

}  // namespace facet::gfx
