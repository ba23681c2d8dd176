// Pi to a double's precision, for every part that turns degrees into radians
// or checks an angle's range. (The core's body-axes adapters keep the
// shorter pi the host's interface fixes for them.)
#pragma once

inline constexpr double kPi = 3.14159265358979323846;
