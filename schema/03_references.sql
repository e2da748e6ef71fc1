-- Equipment reference books, the voltage list and the kind register "References".
--
-- Every reference-book row takes its "Ident" from the shared generator "ReferenceIdent", so an
-- "Ident" is unique across all books; "References" records, for each of them, which book (kind) it
-- belongs to. The kind codes: 1 conductor or cable, 2 switching device, 4 two-winding transformer,
-- 5 split-winding transformer, 6 three-winding transformer, 7 autotransformer, 8 synchronous motor,
-- 9 asynchronous motor, 10 synchronous condenser, 11 capacitor bank, 12 static thyristor
-- compensator, 13 shunt reactor, 14 current-limiting reactor, 15 busbar trunking, 17 valve arrester,
-- 18 surge suppressor, 19 meter, 20 current transformer, 21 voltage transformer (16, generator, has
-- no book of its own).

-- Nominal voltages in kV known to the database.
CREATE TABLE "Unom" (
  "Unom" DOUBLE PRECISION NOT NULL,
  CONSTRAINT "PK_Unom" PRIMARY KEY ("Unom")
);

CREATE TABLE "References" (
  "Ident"         "TIntegerIdent" NOT NULL,
  "ReferenceType" INTEGER NOT NULL,
  CONSTRAINT "PK_References" PRIMARY KEY ("Ident")
);
CREATE INDEX "IX_References_Type" ON "References" ("ReferenceType");

-- Conductor types; in "CableFlags" the bit of value 2 marks a cable (3: a low-voltage cable).
CREATE TABLE "ProvodTypes" (
  "Ident"      "TIntegerIdent" NOT NULL,
  "Unom"       DOUBLE PRECISION,
  "Name"       VARCHAR(50),
  "CableFlags" INTEGER,
  CONSTRAINT "PK_ProvodTypes" PRIMARY KEY ("Ident")
);

-- Neutral-conductor data of low-voltage cables whose neutral differs from the phase conductors;
-- "Ident" is the conductor's "Provods"."Ident".
CREATE TABLE "Cables" (
  "Ident"          "TIntegerIdent" NOT NULL,
  "NumberPhases"   INTEGER,
  "PhaseNull_F"    DOUBLE PRECISION,
  "PhaseNull_R0"   DOUBLE PRECISION,
  "PhaseNull_X0"   DOUBLE PRECISION,
  "PhaseNull_B0"   DOUBLE PRECISION,
  "PhaseNull_Idop" INTEGER,
  CONSTRAINT "PK_Cables" PRIMARY KEY ("Ident")
);

-- Switching-device types.
CREATE TABLE "SwitchGN" (
  "Ident" "TIntegerIdent" NOT NULL,
  "Name"  VARCHAR(50),
  CONSTRAINT "PK_SwitchGN" PRIMARY KEY ("Ident")
);

-- Conductors and cables. F is the cross-section in whole square millimetres; R0, X0, B0, G0 are the
-- resistance, reactance, susceptance and conductance per unit length; "ProvodType" is the conductor
-- type row of "ProvodTypes".
CREATE TABLE "Provods" (
  "Ident"      "TIntegerIdent" NOT NULL,
  "ProvodType" INTEGER,
  "Marka"      VARCHAR(100),
  "F"          INTEGER,
  "AddStr"     VARCHAR(32),
  "R0"         DOUBLE PRECISION,
  "X0"         DOUBLE PRECISION,
  "B0"         DOUBLE PRECISION,
  "Idop"       INTEGER,
  "G0"         DOUBLE PRECISION,
  "TgDelta"    DOUBLE PRECISION,
  "Hide"       SMALLINT,
  CONSTRAINT "PK_Provods" PRIMARY KEY ("Ident")
);

-- Switching devices; "SwitchGType" is the device type row of "SwitchGN".
CREATE TABLE "SwitchGR" (
  "Ident"       "TIntegerIdent" NOT NULL,
  "Unom"        DOUBLE PRECISION,
  "SwitchGType" INTEGER,
  "Marka"       VARCHAR(100),
  "AddStr"      VARCHAR(32),
  "Inom"        DOUBLE PRECISION,
  "Ioff"        DOUBLE PRECISION,
  "Id"          DOUBLE PRECISION,
  "It"          DOUBLE PRECISION,
  "Toff"        DOUBLE PRECISION,
  "Ton"         DOUBLE PRECISION,
  CONSTRAINT "PK_SwitchGR" PRIMARY KEY ("Ident")
);

-- Two-winding power transformers.
CREATE TABLE "Transforms2" (
  "Ident"     "TIntegerIdent" NOT NULL,
  "Unom"      DOUBLE PRECISION,
  "TypeTR"    VARCHAR(8),
  "Snom"      NUMERIC(9,2),
  "AddStr"    VARCHAR(8),
  "Uk"        DOUBLE PRECISION,
  "Pxx"       DOUBLE PRECISION,
  "Pkz"       DOUBLE PRECISION,
  "Ixx"       DOUBLE PRECISION,
  "UnomB"     DOUBLE PRECISION,
  "UnomH"     DOUBLE PRECISION,
  "NumberOtp" INTEGER,
  "DeltaUotp" DOUBLE PRECISION,
  CONSTRAINT "PK_Transforms2" PRIMARY KEY ("Ident")
);

-- Two-winding power transformers with a split low-voltage winding.
CREATE TABLE "TransformsSS" (
  "Ident"     "TIntegerIdent" NOT NULL,
  "Unom"      DOUBLE PRECISION,
  "TypeTR"    VARCHAR(32),
  "Snom"      DOUBLE PRECISION,
  "AddStr"    VARCHAR(32),
  "UkBH"      DOUBLE PRECISION,
  "UkHH"      DOUBLE PRECISION,
  "Pxx"       DOUBLE PRECISION,
  "Pkz"       DOUBLE PRECISION,
  "Ixx"       DOUBLE PRECISION,
  "UnomB"     DOUBLE PRECISION,
  "UnomH1"    DOUBLE PRECISION,
  "UnomH2"    DOUBLE PRECISION,
  "NumberOtp" INTEGER,
  "DeltaUotp" DOUBLE PRECISION,
  CONSTRAINT "PK_TransformsSS" PRIMARY KEY ("Ident")
);

-- Three-winding power transformers (windings B high, C medium, H low voltage).
CREATE TABLE "Transforms3" (
  "Ident"      "TIntegerIdent" NOT NULL,
  "Unom"       DOUBLE PRECISION,
  "TypeTR"     VARCHAR(32),
  "Snom"       DOUBLE PRECISION,
  "AddStr"     VARCHAR(32),
  "UnomB"      DOUBLE PRECISION,
  "UnomC"      DOUBLE PRECISION,
  "UnomH"      DOUBLE PRECISION,
  "Pxx"        DOUBLE PRECISION,
  "Ixx"        DOUBLE PRECISION,
  "PkzBC"      DOUBLE PRECISION,
  "PkzBH"      DOUBLE PRECISION,
  "PkzCH"      DOUBLE PRECISION,
  "UkBC"       DOUBLE PRECISION,
  "UkBH"       DOUBLE PRECISION,
  "UkCH"       DOUBLE PRECISION,
  "SobmB"      DOUBLE PRECISION,
  "SobmC"      DOUBLE PRECISION,
  "SobmH"      DOUBLE PRECISION,
  "NumberOtpB" INTEGER,
  "DeltaUotpB" DOUBLE PRECISION,
  "NumberOtpC" INTEGER,
  "DeltaUotpC" DOUBLE PRECISION,
  CONSTRAINT "PK_Transforms3" PRIMARY KEY ("Ident")
);

-- Autotransformers (windings as in "Transforms3").
CREATE TABLE "TransformsA" (
  "Ident"      "TIntegerIdent" NOT NULL,
  "Unom"       DOUBLE PRECISION,
  "TypeTR"     VARCHAR(32),
  "Snom"       DOUBLE PRECISION,
  "AddStr"     VARCHAR(32),
  "UnomB"      DOUBLE PRECISION,
  "UnomC"      DOUBLE PRECISION,
  "UnomH"      DOUBLE PRECISION,
  "Pxx"        DOUBLE PRECISION,
  "Ixx"        DOUBLE PRECISION,
  "PkzBC"      DOUBLE PRECISION,
  "PkzBH"      DOUBLE PRECISION,
  "PkzCH"      DOUBLE PRECISION,
  "UkBC"       DOUBLE PRECISION,
  "UkBH"       DOUBLE PRECISION,
  "UkCH"       DOUBLE PRECISION,
  "SobmB"      DOUBLE PRECISION,
  "SobmC"      DOUBLE PRECISION,
  "SobmH"      DOUBLE PRECISION,
  "NumberOtpB" INTEGER,
  "DeltaUotpB" DOUBLE PRECISION,
  "NumberOtpC" INTEGER,
  "DeltaUotpC" DOUBLE PRECISION,
  CONSTRAINT "PK_TransformsA" PRIMARY KEY ("Ident")
);

-- Synchronous motors; "n" is the rotation speed.
CREATE TABLE "SynchronousMotors" (
  "Ident"       "TIntegerIdent" NOT NULL,
  "Marka"       VARCHAR(100),
  "Unom"        DOUBLE PRECISION,
  "Pnom"        DOUBLE PRECISION,
  "CosFi"       DOUBLE PRECISION,
  "Performance" DOUBLE PRECISION,
  "n"           INTEGER,
  CONSTRAINT "PK_SynchronousMotors" PRIMARY KEY ("Ident")
);

-- Asynchronous motors.
CREATE TABLE "AsynchronousMotors" (
  "Ident"       "TIntegerIdent" NOT NULL,
  "Marka"       VARCHAR(100),
  "Unom"        DOUBLE PRECISION,
  "Pnom"        DOUBLE PRECISION,
  "CosFi"       DOUBLE PRECISION,
  "Performance" DOUBLE PRECISION,
  "n"           INTEGER,
  "Slip"        DOUBLE PRECISION,
  CONSTRAINT "PK_AsynchronousMotors" PRIMARY KEY ("Ident")
);

-- Synchronous condensers.
CREATE TABLE "SynchronousCondensers" (
  "Ident" "TIntegerIdent" NOT NULL,
  "Marka" VARCHAR(100),
  "Unom"  DOUBLE PRECISION,
  "Snom"  DOUBLE PRECISION,
  "dP"    DOUBLE PRECISION,
  CONSTRAINT "PK_SynchronousCondensers" PRIMARY KEY ("Ident")
);

-- Capacitor banks.
CREATE TABLE "CapacitorBanks" (
  "Ident" "TIntegerIdent" NOT NULL,
  "Marka" VARCHAR(100),
  "Unom"  DOUBLE PRECISION,
  "Snom"  DOUBLE PRECISION,
  "dP"    DOUBLE PRECISION,
  CONSTRAINT "PK_CapacitorBanks" PRIMARY KEY ("Ident")
);

-- Static thyristor compensators.
CREATE TABLE "TiristorCondensers" (
  "Ident" "TIntegerIdent" NOT NULL,
  "Marka" VARCHAR(100),
  "Unom"  DOUBLE PRECISION,
  "Snom"  DOUBLE PRECISION,
  "dP"    DOUBLE PRECISION,
  CONSTRAINT "PK_TiristorCondensers" PRIMARY KEY ("Ident")
);

-- Shunt reactors.
CREATE TABLE "ShuntReactorsRef" (
  "Ident" "TIntegerIdent" NOT NULL,
  "Marka" VARCHAR(100),
  "Unom"  DOUBLE PRECISION,
  "Snom"  DOUBLE PRECISION,
  "Inom"  DOUBLE PRECISION,
  "dP"    DOUBLE PRECISION,
  CONSTRAINT "PK_ShuntReactorsRef" PRIMARY KEY ("Ident")
);

-- Current-limiting reactors. "Snom" is kept as text; "isDouble" marks a double (split) reactor.
CREATE TABLE "CurrentLimitReactorsRef" (
  "Ident"    "TIntegerIdent" NOT NULL,
  "Marka"    VARCHAR(100),
  "Unom"     DOUBLE PRECISION,
  "Snom"     VARCHAR(32),
  "Inom"     DOUBLE PRECISION,
  "dP"       DOUBLE PRECISION,
  "isDouble" SMALLINT,
  "X"        DOUBLE PRECISION,
  "Ksv"      DOUBLE PRECISION,
  CONSTRAINT "PK_CurrentLimitReactorsRef" PRIMARY KEY ("Ident")
);

-- Busbar trunkings; R, X are the resistance and reactance.
CREATE TABLE "Busbars" (
  "Ident" "TIntegerIdent" NOT NULL,
  "Marka" VARCHAR(100),
  "Unom"  DOUBLE PRECISION,
  "R"     DOUBLE PRECISION,
  "X"     DOUBLE PRECISION,
  CONSTRAINT "PK_Busbars" PRIMARY KEY ("Ident")
);

-- Valve arresters.
CREATE TABLE "ValveArresters" (
  "Ident" "TIntegerIdent" NOT NULL,
  "Marka" VARCHAR(100),
  "Unom"  DOUBLE PRECISION,
  "dP"    DOUBLE PRECISION,
  CONSTRAINT "PK_ValveArresters" PRIMARY KEY ("Ident")
);

-- Surge suppressors.
CREATE TABLE "ExcessVoltageSuppressors" (
  "Ident" "TIntegerIdent" NOT NULL,
  "Marka" VARCHAR(100),
  "Unom"  DOUBLE PRECISION,
  "dP"    DOUBLE PRECISION,
  CONSTRAINT "PK_ExcessVoltageSuppressors" PRIMARY KEY ("Ident")
);

-- Electricity meters; "Indication" is the type designation, "Unom" the rated voltage as text
-- (for example '3x220/380').
CREATE TABLE "MetersRef" (
  "Ident"               "TIntegerIdent" NOT NULL,
  "Indication"          VARCHAR(100),
  "Power"               INTEGER,
  "Reverse"             INTEGER,
  "AccuracyClass"       INTEGER,
  "RevoCount"           INTEGER,
  "NumberCount"         INTEGER,
  "CalibrationInterval" INTEGER,
  "ServiceLife"         INTEGER,
  "Manufacturer"        VARCHAR(100),
  "Inom"                INTEGER,
  "Unom"                VARCHAR(32),
  "TariffCount"         INTEGER,
  "Capacity"            DOUBLE PRECISION,
  "Sensitivity"         DOUBLE PRECISION,
  "Si"                  DOUBLE PRECISION,
  "Pu"                  DOUBLE PRECISION,
  "PrefailureLife"      INTEGER,
  "WorkTemperatureLow"  INTEGER,
  "WorkTemperatureHigh" INTEGER,
  CONSTRAINT "PK_MetersRef" PRIMARY KEY ("Ident")
);

-- Current transformers.
CREATE TABLE "TransformsIRef" (
  "Ident"               "TIntegerIdent" NOT NULL,
  "Indication"          VARCHAR(100),
  "AccuracyClass"       INTEGER,
  "I1nom"               INTEGER,
  "I2nom"               INTEGER,
  "RatedLoad"           DOUBLE PRECISION,
  "Unom"                DOUBLE PRECISION,
  "Manufacturer"        VARCHAR(100),
  "PrefailureLife"      INTEGER,
  "WorkTemperatureLow"  INTEGER,
  "WorkTemperatureHigh" INTEGER,
  CONSTRAINT "PK_TransformsIRef" PRIMARY KEY ("Ident")
);

-- Voltage transformers.
CREATE TABLE "TransformsVRef" (
  "Ident"               "TIntegerIdent" NOT NULL,
  "Indication"          VARCHAR(100),
  "AccuracyClass"       INTEGER,
  "Unom"                DOUBLE PRECISION,
  "UnomB"               INTEGER,
  "UnomH"               DOUBLE PRECISION,
  "VoltageDrop"         DOUBLE PRECISION,
  "Manufacturer"        VARCHAR(100),
  "PrefailureLife"      INTEGER,
  "WorkTemperatureLow"  INTEGER,
  "WorkTemperatureHigh" INTEGER,
  CONSTRAINT "PK_TransformsVRef" PRIMARY KEY ("Ident")
);

SET TERM ^ ;

-- Key triggers: a row inserted without "Ident" (NULL or 0) takes the generator's next value; an
-- "Ident" given explicitly is kept, and the generator is moved up to it when it lies beyond, so that
-- "generator value + 1" always names the next row.

CREATE TRIGGER "ProvodTypes_BI" FOR "ProvodTypes" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW."Ident" IS NULL OR NEW."Ident" = 0) THEN
    NEW."Ident" = GEN_ID("ProvodTypesIdent", 1);
  ELSE IF (NEW."Ident" > GEN_ID("ProvodTypesIdent", 0)) THEN
    moved = GEN_ID("ProvodTypesIdent", NEW."Ident" - GEN_ID("ProvodTypesIdent", 0));
END^

CREATE TRIGGER "SwitchGN_BI" FOR "SwitchGN" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW."Ident" IS NULL OR NEW."Ident" = 0) THEN
    NEW."Ident" = GEN_ID("SwitchGNIdent", 1);
  ELSE IF (NEW."Ident" > GEN_ID("SwitchGNIdent", 0)) THEN
    moved = GEN_ID("SwitchGNIdent", NEW."Ident" - GEN_ID("SwitchGNIdent", 0));
END^

CREATE TRIGGER "Provods_BI" FOR "Provods" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW."Ident" IS NULL OR NEW."Ident" = 0) THEN
    NEW."Ident" = GEN_ID("ReferenceIdent", 1);
  ELSE IF (NEW."Ident" > GEN_ID("ReferenceIdent", 0)) THEN
    moved = GEN_ID("ReferenceIdent", NEW."Ident" - GEN_ID("ReferenceIdent", 0));
END^

CREATE TRIGGER "SwitchGR_BI" FOR "SwitchGR" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW."Ident" IS NULL OR NEW."Ident" = 0) THEN
    NEW."Ident" = GEN_ID("ReferenceIdent", 1);
  ELSE IF (NEW."Ident" > GEN_ID("ReferenceIdent", 0)) THEN
    moved = GEN_ID("ReferenceIdent", NEW."Ident" - GEN_ID("ReferenceIdent", 0));
END^

CREATE TRIGGER "Transforms2_BI" FOR "Transforms2" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW."Ident" IS NULL OR NEW."Ident" = 0) THEN
    NEW."Ident" = GEN_ID("ReferenceIdent", 1);
  ELSE IF (NEW."Ident" > GEN_ID("ReferenceIdent", 0)) THEN
    moved = GEN_ID("ReferenceIdent", NEW."Ident" - GEN_ID("ReferenceIdent", 0));
END^

CREATE TRIGGER "TransformsSS_BI" FOR "TransformsSS" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW."Ident" IS NULL OR NEW."Ident" = 0) THEN
    NEW."Ident" = GEN_ID("ReferenceIdent", 1);
  ELSE IF (NEW."Ident" > GEN_ID("ReferenceIdent", 0)) THEN
    moved = GEN_ID("ReferenceIdent", NEW."Ident" - GEN_ID("ReferenceIdent", 0));
END^

CREATE TRIGGER "Transforms3_BI" FOR "Transforms3" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW."Ident" IS NULL OR NEW."Ident" = 0) THEN
    NEW."Ident" = GEN_ID("ReferenceIdent", 1);
  ELSE IF (NEW."Ident" > GEN_ID("ReferenceIdent", 0)) THEN
    moved = GEN_ID("ReferenceIdent", NEW."Ident" - GEN_ID("ReferenceIdent", 0));
END^

CREATE TRIGGER "TransformsA_BI" FOR "TransformsA" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW."Ident" IS NULL OR NEW."Ident" = 0) THEN
    NEW."Ident" = GEN_ID("ReferenceIdent", 1);
  ELSE IF (NEW."Ident" > GEN_ID("ReferenceIdent", 0)) THEN
    moved = GEN_ID("ReferenceIdent", NEW."Ident" - GEN_ID("ReferenceIdent", 0));
END^

CREATE TRIGGER "SynchronousMotors_BI" FOR "SynchronousMotors" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW."Ident" IS NULL OR NEW."Ident" = 0) THEN
    NEW."Ident" = GEN_ID("ReferenceIdent", 1);
  ELSE IF (NEW."Ident" > GEN_ID("ReferenceIdent", 0)) THEN
    moved = GEN_ID("ReferenceIdent", NEW."Ident" - GEN_ID("ReferenceIdent", 0));
END^

CREATE TRIGGER "AsynchronousMotors_BI" FOR "AsynchronousMotors" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW."Ident" IS NULL OR NEW."Ident" = 0) THEN
    NEW."Ident" = GEN_ID("ReferenceIdent", 1);
  ELSE IF (NEW."Ident" > GEN_ID("ReferenceIdent", 0)) THEN
    moved = GEN_ID("ReferenceIdent", NEW."Ident" - GEN_ID("ReferenceIdent", 0));
END^

CREATE TRIGGER "SynchronousCondensers_BI" FOR "SynchronousCondensers" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW."Ident" IS NULL OR NEW."Ident" = 0) THEN
    NEW."Ident" = GEN_ID("ReferenceIdent", 1);
  ELSE IF (NEW."Ident" > GEN_ID("ReferenceIdent", 0)) THEN
    moved = GEN_ID("ReferenceIdent", NEW."Ident" - GEN_ID("ReferenceIdent", 0));
END^

CREATE TRIGGER "CapacitorBanks_BI" FOR "CapacitorBanks" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW."Ident" IS NULL OR NEW."Ident" = 0) THEN
    NEW."Ident" = GEN_ID("ReferenceIdent", 1);
  ELSE IF (NEW."Ident" > GEN_ID("ReferenceIdent", 0)) THEN
    moved = GEN_ID("ReferenceIdent", NEW."Ident" - GEN_ID("ReferenceIdent", 0));
END^

CREATE TRIGGER "TiristorCondensers_BI" FOR "TiristorCondensers" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW."Ident" IS NULL OR NEW."Ident" = 0) THEN
    NEW."Ident" = GEN_ID("ReferenceIdent", 1);
  ELSE IF (NEW."Ident" > GEN_ID("ReferenceIdent", 0)) THEN
    moved = GEN_ID("ReferenceIdent", NEW."Ident" - GEN_ID("ReferenceIdent", 0));
END^

CREATE TRIGGER "ShuntReactorsRef_BI" FOR "ShuntReactorsRef" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW."Ident" IS NULL OR NEW."Ident" = 0) THEN
    NEW."Ident" = GEN_ID("ReferenceIdent", 1);
  ELSE IF (NEW."Ident" > GEN_ID("ReferenceIdent", 0)) THEN
    moved = GEN_ID("ReferenceIdent", NEW."Ident" - GEN_ID("ReferenceIdent", 0));
END^

CREATE TRIGGER "CurrentLimitReactorsRef_BI" FOR "CurrentLimitReactorsRef" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW."Ident" IS NULL OR NEW."Ident" = 0) THEN
    NEW."Ident" = GEN_ID("ReferenceIdent", 1);
  ELSE IF (NEW."Ident" > GEN_ID("ReferenceIdent", 0)) THEN
    moved = GEN_ID("ReferenceIdent", NEW."Ident" - GEN_ID("ReferenceIdent", 0));
END^

CREATE TRIGGER "Busbars_BI" FOR "Busbars" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW."Ident" IS NULL OR NEW."Ident" = 0) THEN
    NEW."Ident" = GEN_ID("ReferenceIdent", 1);
  ELSE IF (NEW."Ident" > GEN_ID("ReferenceIdent", 0)) THEN
    moved = GEN_ID("ReferenceIdent", NEW."Ident" - GEN_ID("ReferenceIdent", 0));
END^

CREATE TRIGGER "ValveArresters_BI" FOR "ValveArresters" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW."Ident" IS NULL OR NEW."Ident" = 0) THEN
    NEW."Ident" = GEN_ID("ReferenceIdent", 1);
  ELSE IF (NEW."Ident" > GEN_ID("ReferenceIdent", 0)) THEN
    moved = GEN_ID("ReferenceIdent", NEW."Ident" - GEN_ID("ReferenceIdent", 0));
END^

CREATE TRIGGER "ExcessVoltageSuppressors_BI" FOR "ExcessVoltageSuppressors" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW."Ident" IS NULL OR NEW."Ident" = 0) THEN
    NEW."Ident" = GEN_ID("ReferenceIdent", 1);
  ELSE IF (NEW."Ident" > GEN_ID("ReferenceIdent", 0)) THEN
    moved = GEN_ID("ReferenceIdent", NEW."Ident" - GEN_ID("ReferenceIdent", 0));
END^

CREATE TRIGGER "MetersRef_BI" FOR "MetersRef" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW."Ident" IS NULL OR NEW."Ident" = 0) THEN
    NEW."Ident" = GEN_ID("ReferenceIdent", 1);
  ELSE IF (NEW."Ident" > GEN_ID("ReferenceIdent", 0)) THEN
    moved = GEN_ID("ReferenceIdent", NEW."Ident" - GEN_ID("ReferenceIdent", 0));
END^

CREATE TRIGGER "TransformsIRef_BI" FOR "TransformsIRef" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW."Ident" IS NULL OR NEW."Ident" = 0) THEN
    NEW."Ident" = GEN_ID("ReferenceIdent", 1);
  ELSE IF (NEW."Ident" > GEN_ID("ReferenceIdent", 0)) THEN
    moved = GEN_ID("ReferenceIdent", NEW."Ident" - GEN_ID("ReferenceIdent", 0));
END^

CREATE TRIGGER "TransformsVRef_BI" FOR "TransformsVRef" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW."Ident" IS NULL OR NEW."Ident" = 0) THEN
    NEW."Ident" = GEN_ID("ReferenceIdent", 1);
  ELSE IF (NEW."Ident" > GEN_ID("ReferenceIdent", 0)) THEN
    moved = GEN_ID("ReferenceIdent", NEW."Ident" - GEN_ID("ReferenceIdent", 0));
END^

-- Kind register upkeep: every reference-book row has its "References" row with the book's kind.

CREATE TRIGGER "Provods_REF" FOR "Provods" ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
  IF (INSERTING) THEN
    UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 1) MATCHING ("Ident");
  ELSE IF (UPDATING) THEN
  BEGIN
    IF (NEW."Ident" <> OLD."Ident") THEN
    BEGIN
      DELETE FROM "References" WHERE "Ident" = OLD."Ident";
      UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 1) MATCHING ("Ident");
    END
  END
  ELSE
    DELETE FROM "References" WHERE "Ident" = OLD."Ident";
END^

CREATE TRIGGER "SwitchGR_REF" FOR "SwitchGR" ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
  IF (INSERTING) THEN
    UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 2) MATCHING ("Ident");
  ELSE IF (UPDATING) THEN
  BEGIN
    IF (NEW."Ident" <> OLD."Ident") THEN
    BEGIN
      DELETE FROM "References" WHERE "Ident" = OLD."Ident";
      UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 2) MATCHING ("Ident");
    END
  END
  ELSE
    DELETE FROM "References" WHERE "Ident" = OLD."Ident";
END^

CREATE TRIGGER "Transforms2_REF" FOR "Transforms2" ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
  IF (INSERTING) THEN
    UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 4) MATCHING ("Ident");
  ELSE IF (UPDATING) THEN
  BEGIN
    IF (NEW."Ident" <> OLD."Ident") THEN
    BEGIN
      DELETE FROM "References" WHERE "Ident" = OLD."Ident";
      UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 4) MATCHING ("Ident");
    END
  END
  ELSE
    DELETE FROM "References" WHERE "Ident" = OLD."Ident";
END^

CREATE TRIGGER "TransformsSS_REF" FOR "TransformsSS" ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
  IF (INSERTING) THEN
    UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 5) MATCHING ("Ident");
  ELSE IF (UPDATING) THEN
  BEGIN
    IF (NEW."Ident" <> OLD."Ident") THEN
    BEGIN
      DELETE FROM "References" WHERE "Ident" = OLD."Ident";
      UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 5) MATCHING ("Ident");
    END
  END
  ELSE
    DELETE FROM "References" WHERE "Ident" = OLD."Ident";
END^

CREATE TRIGGER "Transforms3_REF" FOR "Transforms3" ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
  IF (INSERTING) THEN
    UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 6) MATCHING ("Ident");
  ELSE IF (UPDATING) THEN
  BEGIN
    IF (NEW."Ident" <> OLD."Ident") THEN
    BEGIN
      DELETE FROM "References" WHERE "Ident" = OLD."Ident";
      UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 6) MATCHING ("Ident");
    END
  END
  ELSE
    DELETE FROM "References" WHERE "Ident" = OLD."Ident";
END^

CREATE TRIGGER "TransformsA_REF" FOR "TransformsA" ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
  IF (INSERTING) THEN
    UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 7) MATCHING ("Ident");
  ELSE IF (UPDATING) THEN
  BEGIN
    IF (NEW."Ident" <> OLD."Ident") THEN
    BEGIN
      DELETE FROM "References" WHERE "Ident" = OLD."Ident";
      UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 7) MATCHING ("Ident");
    END
  END
  ELSE
    DELETE FROM "References" WHERE "Ident" = OLD."Ident";
END^

CREATE TRIGGER "SynchronousMotors_REF" FOR "SynchronousMotors" ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
  IF (INSERTING) THEN
    UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 8) MATCHING ("Ident");
  ELSE IF (UPDATING) THEN
  BEGIN
    IF (NEW."Ident" <> OLD."Ident") THEN
    BEGIN
      DELETE FROM "References" WHERE "Ident" = OLD."Ident";
      UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 8) MATCHING ("Ident");
    END
  END
  ELSE
    DELETE FROM "References" WHERE "Ident" = OLD."Ident";
END^

CREATE TRIGGER "AsynchronousMotors_REF" FOR "AsynchronousMotors" ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
  IF (INSERTING) THEN
    UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 9) MATCHING ("Ident");
  ELSE IF (UPDATING) THEN
  BEGIN
    IF (NEW."Ident" <> OLD."Ident") THEN
    BEGIN
      DELETE FROM "References" WHERE "Ident" = OLD."Ident";
      UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 9) MATCHING ("Ident");
    END
  END
  ELSE
    DELETE FROM "References" WHERE "Ident" = OLD."Ident";
END^

CREATE TRIGGER "SynchronousCondensers_REF" FOR "SynchronousCondensers" ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
  IF (INSERTING) THEN
    UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 10) MATCHING ("Ident");
  ELSE IF (UPDATING) THEN
  BEGIN
    IF (NEW."Ident" <> OLD."Ident") THEN
    BEGIN
      DELETE FROM "References" WHERE "Ident" = OLD."Ident";
      UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 10) MATCHING ("Ident");
    END
  END
  ELSE
    DELETE FROM "References" WHERE "Ident" = OLD."Ident";
END^

CREATE TRIGGER "CapacitorBanks_REF" FOR "CapacitorBanks" ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
  IF (INSERTING) THEN
    UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 11) MATCHING ("Ident");
  ELSE IF (UPDATING) THEN
  BEGIN
    IF (NEW."Ident" <> OLD."Ident") THEN
    BEGIN
      DELETE FROM "References" WHERE "Ident" = OLD."Ident";
      UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 11) MATCHING ("Ident");
    END
  END
  ELSE
    DELETE FROM "References" WHERE "Ident" = OLD."Ident";
END^

CREATE TRIGGER "TiristorCondensers_REF" FOR "TiristorCondensers" ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
  IF (INSERTING) THEN
    UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 12) MATCHING ("Ident");
  ELSE IF (UPDATING) THEN
  BEGIN
    IF (NEW."Ident" <> OLD."Ident") THEN
    BEGIN
      DELETE FROM "References" WHERE "Ident" = OLD."Ident";
      UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 12) MATCHING ("Ident");
    END
  END
  ELSE
    DELETE FROM "References" WHERE "Ident" = OLD."Ident";
END^

CREATE TRIGGER "ShuntReactorsRef_REF" FOR "ShuntReactorsRef" ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
  IF (INSERTING) THEN
    UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 13) MATCHING ("Ident");
  ELSE IF (UPDATING) THEN
  BEGIN
    IF (NEW."Ident" <> OLD."Ident") THEN
    BEGIN
      DELETE FROM "References" WHERE "Ident" = OLD."Ident";
      UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 13) MATCHING ("Ident");
    END
  END
  ELSE
    DELETE FROM "References" WHERE "Ident" = OLD."Ident";
END^

CREATE TRIGGER "CurrentLimitReactorsRef_REF" FOR "CurrentLimitReactorsRef" ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
  IF (INSERTING) THEN
    UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 14) MATCHING ("Ident");
  ELSE IF (UPDATING) THEN
  BEGIN
    IF (NEW."Ident" <> OLD."Ident") THEN
    BEGIN
      DELETE FROM "References" WHERE "Ident" = OLD."Ident";
      UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 14) MATCHING ("Ident");
    END
  END
  ELSE
    DELETE FROM "References" WHERE "Ident" = OLD."Ident";
END^

CREATE TRIGGER "Busbars_REF" FOR "Busbars" ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
  IF (INSERTING) THEN
    UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 15) MATCHING ("Ident");
  ELSE IF (UPDATING) THEN
  BEGIN
    IF (NEW."Ident" <> OLD."Ident") THEN
    BEGIN
      DELETE FROM "References" WHERE "Ident" = OLD."Ident";
      UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 15) MATCHING ("Ident");
    END
  END
  ELSE
    DELETE FROM "References" WHERE "Ident" = OLD."Ident";
END^

CREATE TRIGGER "ValveArresters_REF" FOR "ValveArresters" ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
  IF (INSERTING) THEN
    UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 17) MATCHING ("Ident");
  ELSE IF (UPDATING) THEN
  BEGIN
    IF (NEW."Ident" <> OLD."Ident") THEN
    BEGIN
      DELETE FROM "References" WHERE "Ident" = OLD."Ident";
      UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 17) MATCHING ("Ident");
    END
  END
  ELSE
    DELETE FROM "References" WHERE "Ident" = OLD."Ident";
END^

CREATE TRIGGER "ExcessVoltageSuppressors_REF" FOR "ExcessVoltageSuppressors" ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
  IF (INSERTING) THEN
    UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 18) MATCHING ("Ident");
  ELSE IF (UPDATING) THEN
  BEGIN
    IF (NEW."Ident" <> OLD."Ident") THEN
    BEGIN
      DELETE FROM "References" WHERE "Ident" = OLD."Ident";
      UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 18) MATCHING ("Ident");
    END
  END
  ELSE
    DELETE FROM "References" WHERE "Ident" = OLD."Ident";
END^

CREATE TRIGGER "MetersRef_REF" FOR "MetersRef" ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
  IF (INSERTING) THEN
    UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 19) MATCHING ("Ident");
  ELSE IF (UPDATING) THEN
  BEGIN
    IF (NEW."Ident" <> OLD."Ident") THEN
    BEGIN
      DELETE FROM "References" WHERE "Ident" = OLD."Ident";
      UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 19) MATCHING ("Ident");
    END
  END
  ELSE
    DELETE FROM "References" WHERE "Ident" = OLD."Ident";
END^

CREATE TRIGGER "TransformsIRef_REF" FOR "TransformsIRef" ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
  IF (INSERTING) THEN
    UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 20) MATCHING ("Ident");
  ELSE IF (UPDATING) THEN
  BEGIN
    IF (NEW."Ident" <> OLD."Ident") THEN
    BEGIN
      DELETE FROM "References" WHERE "Ident" = OLD."Ident";
      UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 20) MATCHING ("Ident");
    END
  END
  ELSE
    DELETE FROM "References" WHERE "Ident" = OLD."Ident";
END^

CREATE TRIGGER "TransformsVRef_REF" FOR "TransformsVRef" ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
  IF (INSERTING) THEN
    UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 21) MATCHING ("Ident");
  ELSE IF (UPDATING) THEN
  BEGIN
    IF (NEW."Ident" <> OLD."Ident") THEN
    BEGIN
      DELETE FROM "References" WHERE "Ident" = OLD."Ident";
      UPDATE OR INSERT INTO "References" ("Ident", "ReferenceType") VALUES (NEW."Ident", 21) MATCHING ("Ident");
    END
  END
  ELSE
    DELETE FROM "References" WHERE "Ident" = OLD."Ident";
END^

SET TERM ; ^
