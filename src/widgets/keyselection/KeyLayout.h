#pragma once

#include <QHBoxLayout>
#include <QVBoxLayout>

// Spacing shared by the key pages. Keys sit 3 apart, so a row of keys keeps the pitch of a
// physical keyboard (a 43-wide key plus its gap is 46, the width of one missing key).
namespace qv::KeyLayout {

constexpr int keyGap = 3;
constexpr int rowGap = 5;
constexpr int blockGap = 18; // between blocks of keys and around headings

inline QHBoxLayout *row(int spacing = keyGap)
{
    auto *l = new QHBoxLayout;
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    return l;
}

inline QVBoxLayout *column(int spacing = rowGap)
{
    auto *l = new QVBoxLayout;
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    return l;
}

} // namespace qv::KeyLayout
