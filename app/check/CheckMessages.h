#pragma once
// The checker's messages in the language asked for, from the one catalogue in res/.
#include <initializer_list>
#include <string>
#include <string_view>

#include "res/CheckMessages.h"
#include "res/MessageLanguage.h"

using CheckLanguage = MessageLanguage;

// The text of id with %1 to %9 replaced by args in order.
std::string CheckMessage(res::CheckText id, CheckLanguage language,
                         std::initializer_list<std::string_view> args = {});

// LANG, LC_ALL and LC_MESSAGES as the C library weighs them: the first of LC_ALL, LC_MESSAGES,
// LANG that is set and not empty decides; Japanese when it starts with "ja".
CheckLanguage CheckLanguageOfLocale(const char* lcAll, const char* lcMessages, const char* lang);
