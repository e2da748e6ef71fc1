/*
 * Sets the container's two measurement flags from the boxes. The clicked box's flag is set first,
 * so its options window sees it alone, and then both choices are passed on through
 * CopyMeasurementChoice.
 */
#include "workflow/MeasurementChoice.h"

void ChooseMeasurements(TALLFiders& all, bool samples, bool results, TReadOptions clicked)
{
    Exclude(all.Options, flSelectedSamples);
    Exclude(all.Options, flSelectedResults);
    const TReadOptions other = clicked == flSelectedSamples ? flSelectedResults : flSelectedSamples;
    if (clicked == flSelectedSamples ? samples : results) {
        Include(all.Options, clicked);
        all.ChangeOptions(-1);
    }
    if (other == flSelectedSamples ? samples : results)
        Include(all.Options, other);
    all.CopyMeasurementChoice(samples, results);
}
