// The two 96 x 73 circuit pictures of the source dialog: a voltage source
// "Vs" with its internal impedance "Zs" in series before the two output
// terminals (picture 0), and a current source "Is" with "Zs" in parallel
// across them (picture 1).
#pragma once

class TImageList;

inline constexpr int kSourcePictureWidth = 96;
inline constexpr int kSourcePictureHeight = 73;

// Paints both pictures into `list` (which must hold 96 x 73 pictures).
void PaintSourcePictures(TImageList& list);
