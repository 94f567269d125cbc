/*
 * Gives motor data for the three named motors: values common to all are set first, then each name
 * sets its own inertias, resistance and motor constants; any other name gives nothing.
 */
#pragma once

#include "TMotSim.h"

#include <array>
#include <optional>
#include <string_view>

// The motors the simulation knows by name.
inline constexpr std::array<std::string_view, 3> kMotorPresetNames{"563", "643", "863"};

inline std::optional<MotorData> MotorPreset(std::string_view name) {
    MotorData m;
    m.mr = 0.01f;
    m.kMdyn = 0.00015f;
    m.ML = 0;
    m.Li = 0.000343f;
    m.kiq = 1.1f;
    m.Ra = 0.1f;
    m.Cext = 68000;
    m.Vs = 24;
    // Names must match exactly, as kMotorPresetNames lists them.
    if (name == "563") {
        m.JM = 0.00002;
        m.JL = 0;
        m.Ri = 0.33f;
        m.km = 0.06f;
        m.kn = 160;
    } else if (name == "643") {
        // In this preset the load inertia equals the motor's.
        m.JM = 0.001695;
        m.JL = 0.001695;
        m.Ri = 0.33f;
        m.km = 0.0592f;
        m.kn = 161;
    } else if (name == "863") {
        m.JM = 0.000133;
        m.JL = 0;
        m.Ri = 0.3f;
        m.km = 0.059f;
        m.kn = 160;
    } else {
        return std::nullopt;
    }
    return m;
}
