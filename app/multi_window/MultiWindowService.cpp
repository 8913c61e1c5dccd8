/*
 * Defines the abstract multi-window service's out-of-line virtual destructor.
 */
#include "multi_window/MultiWindowService.h"

MultiWindowService::~MultiWindowService() = default;
