/*
 * Holds the one Settings object, built on the first call.
 */
#include "platform/settings.h"

namespace quorvel {

Settings& settings() {
  static Settings s;
  return s;
}

}  // namespace quorvel
