#pragma once

#include <span>
#include <string>
#include <vector>

#include "model/result.h"
#include "survey/observations.h"
#include "survey/reduce.h"
#include "survey/sights.h"
#include "survey/traverse.h"

namespace quorvane::survey {

// How the job's sights are reduced: the scale asked for, else the one the
// job states; the refraction asked for.
SightCorrections SightCorrectionsOf(const Job& job, const ReduceOptions& options);

// An observation as a sight of its set-up, a slope distance with its zenith
// angle. Without `heights` (a station whose instrument height could not be
// read) it has a horizontal distance and no zenith, so no height difference.
SightInput SightOfRecord(const JobRecord& observation, bool heights);

// A job as the free station, the traverse and the adjustment take it.
struct JobSights {
  // One per station record, with the observations up to the next one, in job order.
  std::vector<SetupInput> setups;
  // The job's records with coordinates, then the control list's points, in
  // the order of their names' first place: for each name the latest it is
  // given at, the control list coming after the job.
  std::vector<KnownPoint> known;
  // Observations before the first station record, which no set-up holds
  // (SurveyNoStation naming the target), by row.
  std::vector<Warning> orphans;
  // Names given twice more than the tolerance apart (horizontally, or in
  // height when both have one), each naming both places and the difference:
  // which of them is control cannot be told, and the traverse and the
  // adjustment refuse to choose.
  std::vector<Failure> ambiguous;
};

// Angles stay face one as the job holds them; a slope distance goes with its
// zenith angle. Every set-up carries SightCorrectionsOf the job. A station
// whose instrument height could not be read gives its sights a horizontal
// distance and no zenith, so none of them has a height difference (as the
// reduction gives its shots no height). `options` gives the scale, the
// refraction and the tolerances that make two places of a name ambiguous.
JobSights SightsOfJob(const Job& job, std::span<const KnownPoint> control = {}, const ReduceOptions& options = {});

// The set-ups of a traverse through `stations` in that order: for each name
// the next set-up on that station not taken yet. A last name repeating the
// first closes the loop and needs no set-up of its own. A name without a
// set-up gives TraverseNoSetup naming it.
Result<std::vector<SetupInput>> ChainOfStations(std::span<const SetupInput> setups,
                                                std::span<const std::string> stations);

// The type of a chain nobody named: a link when its first and last stations
// differ and both are known, a loop otherwise.
TraverseKind LikelyTraverseKind(std::span<const SetupInput> chain, std::span<const KnownPoint> known);

}  // namespace quorvane::survey
