/*
 * Gives callers a manager at any time, using a static default while none is installed.
 */
#include "core/BannerAdManager.h"

namespace {
BannerAdManager defaultManager;
BannerAdManager* installed = nullptr;
} // namespace

BannerAdManager* BannerAdManager::Instance() { return installed ? installed : &defaultManager; }

void BannerAdManager::Install(BannerAdManager* manager) { installed = manager; }
