#pragma once

// The compiled-in catalogue table, generated at build time from translations/*.txt.
namespace qv::catalogue {

inline constexpr int localeCount = 2; // in the order of AppLocale: en, ja

struct Texts
{
    const char16_t *before; // the whole text of a fixed entry
    const char16_t *after;  // after the parameter; "" for a fixed entry
};

struct Row
{
    const char16_t *key;   // flat key: "main.noDevice", "cancel", "login.success"
    const char16_t *param; // the parameter's name, "" for a fixed entry
    Texts texts[localeCount];
};

extern const Row rows[];
extern const int rowCount;

} // namespace qv::catalogue
