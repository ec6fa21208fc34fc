#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/UnitDM.h"

// The failure convention: run body; on any failure log its message with module and procedure
// through TDM::LogException and give back failureValue instead of passing the failure on.
template <class Result, class Body>
Result guarded(TDM& dm, const char* module, const char* procedure, Result failureValue,
               Body&& body) {
    try {
        return std::forward<Body>(body)();
    } catch (const std::exception& failure) {
        dm.LogException(failure, module, procedure);
    } catch (...) {
        dm.LogException(std::runtime_error("Unknown failure"), module, procedure);
    }
    return failureValue;
}

// The same for an operation without a result.
template <class Body>
void guarded(TDM& dm, const char* module, const char* procedure, Body&& body) {
    try {
        std::forward<Body>(body)();
    } catch (const std::exception& failure) {
        dm.LogException(failure, module, procedure);
    } catch (...) {
        dm.LogException(std::runtime_error("Unknown failure"), module, procedure);
    }
}

// A silent operation: every failure is dropped.
template <class Body>
void silently(Body&& body) {
    try {
        std::forward<Body>(body)();
    } catch (...) {
    }
}
