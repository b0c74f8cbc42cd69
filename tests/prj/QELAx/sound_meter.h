// A sound device for a machine without one: it plays nothing, and measures what it is given.
#pragma once

namespace qel::test {

// From now on it is the device that this process chooses.
void InstallSoundMeter();

// The root mean square of the loudest sound that is being played, from 0 to 1.
double SoundLevel();

}  // namespace qel::test
