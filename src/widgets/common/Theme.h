#pragma once

#include <QColor>

// The few colours every screen shares, so the tool looks like one piece.
namespace qv::Theme {

inline const QColor nearBlack{0x21, 0x25, 0x29};
inline const QColor mutedText{0x6B, 0x72, 0x80};
inline const QColor panelBlue{0x15, 0x5E, 0xC0};
inline const QColor lightBlue{0x3D, 0x8B, 0xE8};
inline const QColor lightBlueHover{0x55, 0x9C, 0xF0};
inline const QColor accentYellow{0xFF, 0xD8, 0x4D};
inline const QColor okGreen{0x2E, 0x9D, 0x57};
inline const QColor cancelGrey{0x8C, 0x93, 0x9D};
inline const QColor windowBackground{0xF4, 0xF6, 0xF9};
inline const QColor divider{0xDD, 0xE2, 0xE8};
inline const QColor errorRed{0xD3, 0x2F, 0x2F};
// Messages that report success: readable, and clearly not an error.
inline const QColor calmGreen{0x1B, 0x6E, 0x3C};

} // namespace qv::Theme
