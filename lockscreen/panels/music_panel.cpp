#include "lockscreen/panels/music_panel.h"

void UpdateMusicTitle() {}
void UpdateMusicAlbum() {}
void DrawMusicControl(int /*alpha*/) {}
bool IsMusicControlFading() { return false; }
