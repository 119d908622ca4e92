/*
 * Clamps the level to 0..1000 before handing it to the device.
 */
#include "player/MpVolume.h"

#include "player/MediaDevice.h"

#include <QtGlobal>

int SetPlayerVolume(MediaDevice& player, int volume) {
    player.setVolume(qBound(0, volume, 1000));
    return 0;
}
