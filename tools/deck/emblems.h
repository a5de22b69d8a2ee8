/*
 * Declares one drawing function per card, each matching the EmblemFn signature so a CardInfo entry
 * can point straight at it. Every function paints in a local frame centred on (0,0) and takes its
 * colours from the CardPalette passed in, so the same shapes can be drawn in any card's palette.
 */
#pragma once
// Emblems of the 22 cards; each draws centred on (0,0) within radius 100.
#include "tools/deck/deck_cards.h"

namespace ovlanta::deck {

void EmblemMagician(QPainter& p, const CardPalette& c);
void EmblemPriestess(QPainter& p, const CardPalette& c);
void EmblemEmpress(QPainter& p, const CardPalette& c);
void EmblemEmperor(QPainter& p, const CardPalette& c);
void EmblemHierophant(QPainter& p, const CardPalette& c);
void EmblemLovers(QPainter& p, const CardPalette& c);
void EmblemChariot(QPainter& p, const CardPalette& c);
void EmblemStrength(QPainter& p, const CardPalette& c);
void EmblemHermit(QPainter& p, const CardPalette& c);
void EmblemWheel(QPainter& p, const CardPalette& c);
void EmblemJustice(QPainter& p, const CardPalette& c);
void EmblemHangedMan(QPainter& p, const CardPalette& c);
void EmblemDeath(QPainter& p, const CardPalette& c);
void EmblemTemperance(QPainter& p, const CardPalette& c);
void EmblemDevil(QPainter& p, const CardPalette& c);
void EmblemTower(QPainter& p, const CardPalette& c);
void EmblemStar(QPainter& p, const CardPalette& c);
void EmblemMoon(QPainter& p, const CardPalette& c);
void EmblemSun(QPainter& p, const CardPalette& c);
void EmblemJudgement(QPainter& p, const CardPalette& c);
void EmblemWorld(QPainter& p, const CardPalette& c);
// Declared last, after XXI, although its printed numeral is "0".
void EmblemFool(QPainter& p, const CardPalette& c);

}  // namespace ovlanta::deck
