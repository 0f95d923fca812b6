// The Mac build keeps no configured cipher key: the cipher always uses the key shipped with it.
#include "sxi/core/System.h"

namespace Sxi::System {

String CipherDefaultKeySetting() { return String(); }

}  // namespace Sxi::System
