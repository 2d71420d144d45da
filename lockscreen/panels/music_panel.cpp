#include "lockscreen/panels/music_panel.h"

void UpdateMusicTitle() {}
void UpdateMusicAlbum() {}
void ToggleMusicControl() {}
void DrawMusicControl(int /*alpha*/) {}
bool IsMusicControlFading() { return false; }
