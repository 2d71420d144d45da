// The whole of the lock screen's state in one object: each module's own
// part, declared in that module's header and named there by a reference
// into this object, so that one assignment resets every part. The object is
// built before the program starts and freed after the log's last line
// (globals.cpp); it is read and written on the window thread only.
#pragma once

#include "lockscreen/core/emergency_dialer.h"
#include "lockscreen/core/frame.h"
#include "lockscreen/core/input.h"
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/lock_state.h"
#include "lockscreen/core/pin_pad.h"
#include "lockscreen/core/return_to_lock.h"
#include "lockscreen/core/service_messages.h"
#include "lockscreen/core/slider.h"
#include "lockscreen/core/startup.h"
#include "lockscreen/core/texts.h"
#include "lockscreen/core/timers.h"
#include "lockscreen/core/unread_row.h"
#include "lockscreen/core/view_timers.h"
#include "lockscreen/core/wallpaper.h"
#include "lockscreen/panels/alarm.h"
#include "lockscreen/panels/charging.h"
#include "lockscreen/panels/clock.h"
#include "lockscreen/panels/incoming_call.h"
#include "lockscreen/panels/info_column.h"
#include "lockscreen/panels/music_panel.h"
#include "lockscreen/panels/popup_views.h"
#include "lockscreen/panels/power_off.h"
#include "lockscreen/panels/status_bar.h"
#include "lockscreen/panels/volume.h"
#include "lockscreen/panels/weather.h"

struct LockScreenState {
    ProgramState program;
    LockSettings settings;
    LockTexts texts;
    LockScreenLayout layout;
    LockState lock;
    TimerState timers;
    ViewTimerState viewTimers;
    OverlayReturn overlayReturn;
    PhoneLink phoneLink;

    LockFrameState frame;
    FramePictures framePictures;
    WallpaperState wallpaper;
    SliderState slider;
    SliderPictures sliderPictures;
    PenInput pen;
    UnreadRowState unreadRow;
    UnreadRowPictures unreadRowPictures;
    PinPadState pinPad;
    PinPadPictures pinPadPictures;
    DialerState dialer;
    DialerPictures dialerPictures;

    // The panels and the call screens.
    StatusBarState statusBar;
    StatusBarPictures statusBarPictures;
    ChargingPictures chargingPictures;
    ClockState clock;
    ClockPictures clockPictures;
    AlarmState alarm;
    AlarmPictures alarmPictures;
    InfoColumnState infoColumn;
    InfoColumnPictures infoColumnPictures;
    WeatherState weather;
    WeatherPictures weatherPictures;
    MusicPanelState musicPanel;
    MusicPictures musicPictures;
    CallScreenState callScreen;
    CallPictures callPictures;
    VolumeState volume;
    VolumePictures volumePictures;
    PowerOffState powerOff;
    PowerOffPictures powerOffPictures;
    PopupState popup;
    PopupPictures popupPictures;
};

extern LockScreenState lockScreen;
