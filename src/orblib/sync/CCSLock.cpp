/*
 * Maps each lock call onto the recursive mutex; the thread that locked it must also unlock it.
 */
#include "orblib/sync/CCSLock.h"

namespace orblib::sync::lock {

void CCSLock::Lock() { mutex_.lock(); }

bool CCSLock::TryLock() { return mutex_.try_lock(); }

void CCSLock::Unlock() { mutex_.unlock(); }

}  // namespace orblib::sync::lock
