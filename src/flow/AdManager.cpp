#include "flow/AdManager.h"

namespace facet {

AdManager* AdManager::instance = nullptr;

}  // namespace facet
