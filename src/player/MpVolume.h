#pragma once

class MediaDevice;

// Sets the player's volume, 0 to 1000 (1000 is the device's full level). The result is 0; a device
// without an open file keeps the level for the file it opens next.
int SetPlayerVolume(MediaDevice& player, int volume);
