#include "finish/SingleVaril.h"

namespace facet {

void SingleVaril::SetPower() {}  // the gauge and the label come with the barrel line

}  // namespace facet
