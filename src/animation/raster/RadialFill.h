#pragma once

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <span>

// Discs whose opacity falls off from the centre: the soft dots of the groove style and the glow
// of small sparks (a blurred disc is such a profile). Qt builds a fresh colour table for every
// radial gradient whose colours it has not seen lately, and sparks and rings never repeat a
// colour, so these are drawn straight into the pixels of an image painter instead. Painters on
// anything else, or clipped, turned or translucent ones, get the same disc as a radial gradient.
namespace RadialFill {

// Opacity `opacity` at `at` (0 = centre, 1 = rim), linear in between. The first stop is at 0,
// the last at 1.
struct Stop {
    double at;
    double opacity;
};

// The disc of `radius` at `centre` in `colour` (its own alpha is ignored) with the opacity of
// the profile.
void fill(QPainter& painter, QPointF centre, double radius, const QColor& colour,
          std::span<const Stop> stops);

// The Gaussian blur (deviation `blur`) of a disc of `radius` in `colour`, its opacity scaled by
// `mass`: what a glow layer holding only that disc looks like.
void fillBlurredDisc(QPainter& painter, QPointF centre, double radius, double blur,
                     const QColor& colour, double mass = 1.0);

}  // namespace RadialFill
