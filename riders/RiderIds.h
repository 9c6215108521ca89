#pragma once
// Rider ids index the biker manager's rider list (human players first). Every table kept
// per rider id, in the riders and in the computer opponents, holds kMaxRiders entries:
// the biker manager refuses more riders than that.
inline constexpr int kMaxRiders = 8;
