#include "lockscreen/panels/music_panel.h"

void UpdateMusicTitle() {}
void UpdateMusicAlbum() {}
void ToggleMusicControl() {}
