// In-process tests of the platform and the renderer: the machine powered on
// headless on the virtual clock, driven through console.h and pc.h and
// inspected through TheMachine.
#pragma once

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/machine/machine.h"
#include "platform/services.h"

// Powers the machine on afresh (every unit back to its power-on state) with
// --display=headless and the extra options given.
void PowerOnForTest(const std::vector<std::string>& options = {});

// The character bytes of screen row (1-based) from column a to b.
std::string ScreenText(int row, int fromColumn = 1, int toColumn = 80);
int ScreenAttr(int column, int row);
