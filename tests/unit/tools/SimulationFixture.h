#pragma once

#include "MotorPresets.h"
#include "TMotSim.h"

// A drive with the factory controller settings and motor "563": 16384 increments per user unit,
// time unit seconds (speed factor 16384 / 2000 = 8).
inline TMotSim MakeFactoryModel() {
    TMotSim sim;
    sim.SetControllerValues({4,     16384, 1000,  20000, 0,    2000, 0,    0,  0,   16000, 2,
                             500,   0,     16384, 16384, 0,    0,    8000, 0,  0,   0,     16384,
                             16384, 0,     0,     0,     1000, 500,  0,    80, 100, 100,   100});
    sim.SetMotorData(*MotorPreset("563"));
    sim.SetPositionFactor(16384);
    sim.SetSpeedFactor(8);
    sim.Noise().SetEnabled(false);
    return sim;
}

// A position block in internal units: to target increments at speed, with acceleration and
// deceleration accel and the current limit of about 5 A.
inline RefTab_st PositionBlock(double target, double speed, double time, int mode = 1) {
    RefTab_st block;
    block.position = target;
    block.time = time;
    block.mode = mode;
    block.speed = speed;
    block.acceleration = 819;
    block.deceleration = 819;
    block.current = 4965;
    return block;
}

inline RefTab_st SpeedBlock(double speed, double time, int mode = 0, double accel = 100) {
    RefTab_st block;
    block.time = time;
    block.mode = mode;
    block.speed = speed;
    block.acceleration = accel;
    block.deceleration = accel;
    block.current = 4965;
    return block;
}
