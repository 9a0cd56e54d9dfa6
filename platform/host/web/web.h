// The browser front end (web.cpp).
#pragma once

#include <cstdint>
#include <string>

bool WebOpen(std::string& error);
void WebPresent();
void WebWait(int64_t hostDeadlineNs);
void WebSpeaker();
void WebClose();
