#pragma once
// The steps of each method's demonstration: the transport library works the method on the
// problem, and each step gets its reason in full sentences. Each line of the method tables
// names its own list here; nothing here knows the screen.
#include "trainer/problem.h"
#include "trainer/rules.h"

// From the problem as generated: every placement of the method's own plan, then its cost.
DemoSteps NorthWestDemo(const TransportProblem& start);
DemoSteps DoublePreferenceDemo(const TransportProblem& start);
DemoSteps MinimalElementDemo(const TransportProblem& start);
DemoSteps RussellDemo(const TransportProblem& start);
// Vogel's: the penalties beside the headers at each step.
DemoSteps VogelDemo(const TransportProblem& start);
// From a plan: its basic zeros, then each iteration (u1 = 0, every potential, the estimates
// in the free cells, the cycle cell by cell, θ, the shifted plan) up to the optimum.
DemoSteps PotentialsDemo(const TransportProblem& start);
// From a plan: each iteration's loops of the free cells with their cost changes, then the
// entering cell, θ and the shifted plan, up to the optimum.
DemoSteps SteppingStoneDemo(const TransportProblem& start);

// The characters of the widest value a step shows beside the headers (0: none shown).
uint8_t WidestHeaderValue(const DemoStep& step, int rows, int columns);
// The plan a list of steps ends with.
const transport::Plan& DemoEndPlan(const DemoSteps& steps);
