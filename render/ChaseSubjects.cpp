/*
 * Keeps the installed pointer, which it doesn't own; Get never returns null.
 */
#include "render/ChaseSubjects.h"

namespace {

ChaseSubjects empty;
ChaseSubjects* installed = nullptr;

} // namespace

ChaseSubjects* ChaseSubjects::Get() { return installed ? installed : &empty; }

void ChaseSubjects::Install(ChaseSubjects* subjects) { installed = subjects; }
