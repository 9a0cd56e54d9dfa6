// The PC keyboard's keys as the BIOS delivers them: (character, scan code).
#pragma once

#include <cstdint>

// The US keyboard's scan code of a typed character, 0 when no key types it.
uint8_t ScanOfChar(uint8_t c);
