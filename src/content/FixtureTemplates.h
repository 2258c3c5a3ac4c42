// The templates of the course fixtures that ride in the fixtures file beside a level file: the
// obstacle block, the slow and fast zones, and the hole grid. Each is built one unit wide, high
// and long around its root (a zone and a block centred on it), and the level file's scale gives
// its size.
#pragma once

#include "platform/World.h"

namespace facet::content {

Template EngelTemplate();           // "Engel": a block that knocks the vehicle back
Template BackSpeederTemplate();     // "BackSpeeder": the vehicle slows down inside
Template SpeedUpTemplate();         // "SpeedUp": the vehicle speeds up inside
Template CourseHoleGridTemplate();  // a hole grid the builder sizes and ties to its gate

}  // namespace facet::content
