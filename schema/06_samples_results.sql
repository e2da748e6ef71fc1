-- Measurement periods, sample dates, measurements (samples and loads) and calculation results.
--
-- Samples and results of a feeder, of its nodes and of its 0.38 kV lines hang on the object they
-- were taken on and go with it. "SampleIdent" names a "SamplesDates" row but carries no foreign key:
-- measurements may be stored for dates that the database does not list.

-- Calculation periods; the identifier is given by whoever inserts the period.
CREATE TABLE "Periods" (
  "Ident" "TIntegerIdent" NOT NULL,
  "Name"  VARCHAR(60),
  CONSTRAINT "PK_Periods" PRIMARY KEY ("Ident")
);

-- Sample dates: the measured interval ("SampleDate1" to "SampleDate2") within a period. Rows with
-- "Ident" 0 or below are service rows and are not listed as measurement dates.
CREATE TABLE "SamplesDates" (
  "Ident"       "TIntegerIdent" NOT NULL,
  "Name"        VARCHAR(50),
  "Period"      INTEGER,
  "SampleDate1" TIMESTAMP,
  "SampleDate2" TIMESTAMP,
  CONSTRAINT "PK_SamplesDates" PRIMARY KEY ("Ident")
);

CREATE INDEX "IX_SamplesDates_Dates" ON "SamplesDates" ("SampleDate1", "SampleDate2");

-- Power samples of a feeder head: voltage, active and reactive power of the peak hour.
CREATE TABLE "PSamples" (
  "SampleIdent" "TIntegerIdent" NOT NULL,
  GUID          "TIntegerIdent" NOT NULL,
  "Uby"         NUMERIC(9,3),
  "Pgy"         NUMERIC(9,3),
  "Qgy"         NUMERIC(9,3),
  "Wa"          NUMERIC(9,3),
  "tau"         DOUBLE PRECISION,
  "Temperature" DOUBLE PRECISION,
  T             DOUBLE PRECISION,
  CONSTRAINT "PK_PSamples" PRIMARY KEY ("SampleIdent", GUID),
  CONSTRAINT "FK_PSamples_Fiders" FOREIGN KEY (GUID) REFERENCES "Fiders" (GUID) ON DELETE CASCADE
);

-- Energy samples of a feeder head. "Wa" -1 marks a sample "by the given loads", -2 one "by the
-- current loads". A feeder may hold one sample of each "SampleType" per date; a missing type is
-- stored as 0.
CREATE TABLE "WSamples" (
  "SampleIdent" "TIntegerIdent" NOT NULL,
  GUID          "TIntegerIdent" NOT NULL,
  "Wa"          NUMERIC(9,3),
  "Wr"          NUMERIC(9,3),
  U             NUMERIC(9,3),
  "Imax"        NUMERIC(9,2),
  "Kzap"        DOUBLE PRECISION,
  "sqrKfg"      DOUBLE PRECISION,
  "Temperature" DOUBLE PRECISION,
  T             NUMERIC(9,3),
  "SampleType"  INTEGER NOT NULL,
  CONSTRAINT "PK_WSamples" PRIMARY KEY ("SampleIdent", GUID, "SampleType"),
  CONSTRAINT "FK_WSamples_Fiders" FOREIGN KEY (GUID) REFERENCES "Fiders" (GUID) ON DELETE CASCADE
);

-- Power loads of nodes; the meaning of "Param1", "Param2" depends on "LoadType".
CREATE TABLE "PLoads" (
  "SampleIdent" "TIntegerIdent" NOT NULL,
  GUID          "TIntegerIdent" NOT NULL,
  "LoadType"    INTEGER,
  "Param1"      DOUBLE PRECISION,
  "Param2"      DOUBLE PRECISION,
  CONSTRAINT "PK_PLoads" PRIMARY KEY ("SampleIdent", GUID),
  CONSTRAINT "FK_PLoads_Nodes" FOREIGN KEY (GUID) REFERENCES "Nodes" (GUID) ON DELETE CASCADE
);

-- Energy loads of nodes.
CREATE TABLE "WLoads" (
  "SampleIdent" "TIntegerIdent" NOT NULL,
  GUID          "TIntegerIdent" NOT NULL,
  "Wa"          DOUBLE PRECISION,
  "Wr"          DOUBLE PRECISION,
  "Imax"        DOUBLE PRECISION,
  "Kzap"        DOUBLE PRECISION,
  "sqrKfg"      DOUBLE PRECISION,
  T             DOUBLE PRECISION,
  CONSTRAINT "PK_WLoads" PRIMARY KEY ("SampleIdent", GUID),
  CONSTRAINT "FK_WLoads_Nodes" FOREIGN KEY (GUID) REFERENCES "Nodes" (GUID) ON DELETE CASCADE
);

-- Power samples of generator nodes.
CREATE TABLE "PLoadsGenerators" (
  "SampleIdent" "TIntegerIdent" NOT NULL,
  GUID          "TIntegerIdent" NOT NULL,
  "P"           DOUBLE PRECISION,
  "Q"           DOUBLE PRECISION,
  U             DOUBLE PRECISION,
  CONSTRAINT "PK_PLoadsGenerators" PRIMARY KEY ("SampleIdent", GUID),
  CONSTRAINT "FK_PLoadsGenerators_Nodes" FOREIGN KEY (GUID) REFERENCES "Nodes" (GUID) ON DELETE CASCADE
);

-- Energy samples of generator nodes.
CREATE TABLE "WLoadsGenerators" (
  "SampleIdent" "TIntegerIdent" NOT NULL,
  GUID          "TIntegerIdent" NOT NULL,
  "Wa"          DOUBLE PRECISION,
  "Wr"          DOUBLE PRECISION,
  U             DOUBLE PRECISION,
  "Imax"        DOUBLE PRECISION,
  "Kzap"        DOUBLE PRECISION,
  "sqrKfg"      DOUBLE PRECISION,
  CONSTRAINT "PK_WLoadsGenerators" PRIMARY KEY ("SampleIdent", GUID),
  CONSTRAINT "FK_WLoadsGenerators_Nodes" FOREIGN KEY (GUID) REFERENCES "Nodes" (GUID) ON DELETE CASCADE
);

-- Power loads of 0.38 kV nodes.
CREATE TABLE "LVPLoads" (
  "SampleIdent" "TIntegerIdent" NOT NULL,
  GUID          "TIntegerIdent" NOT NULL,
  "LoadType"    INTEGER,
  "Param1"      DOUBLE PRECISION,
  "Param2"      DOUBLE PRECISION,
  CONSTRAINT "PK_LVPLoads" PRIMARY KEY ("SampleIdent", GUID),
  CONSTRAINT "FK_LVPLoads_LVNodes" FOREIGN KEY (GUID) REFERENCES "LVNodes" (GUID) ON DELETE CASCADE
);

-- Energy samples of a 0.38 kV line head, per phase.
CREATE TABLE "LVWSamples" (
  "SampleIdent" "TIntegerIdent" NOT NULL,
  GUID          "TIntegerIdent" NOT NULL,
  "TypeCalc"    INTEGER,
  UA            DOUBLE PRECISION,
  UB            DOUBLE PRECISION,
  UC            DOUBLE PRECISION,
  IA            DOUBLE PRECISION,
  IB            DOUBLE PRECISION,
  IC            DOUBLE PRECISION,
  "ImaxA"       DOUBLE PRECISION,
  "ImaxB"       DOUBLE PRECISION,
  "ImaxC"       DOUBLE PRECISION,
  U2A           DOUBLE PRECISION,
  U2B           DOUBLE PRECISION,
  U2C           DOUBLE PRECISION,
  "CosFiA"      DOUBLE PRECISION,
  "CosFiB"      DOUBLE PRECISION,
  "CosFiC"      DOUBLE PRECISION,
  "Wa"          DOUBLE PRECISION,
  "Wr"          DOUBLE PRECISION,
  T             DOUBLE PRECISION,
  "Kdp"         DOUBLE PRECISION,
  "Kzap"        DOUBLE PRECISION,
  "sqrKfg"      DOUBLE PRECISION,
  "Temperature" DOUBLE PRECISION,
  CONSTRAINT "PK_LVWSamples" PRIMARY KEY ("SampleIdent", GUID),
  CONSTRAINT "FK_LVWSamples_LVFiders" FOREIGN KEY (GUID) REFERENCES "LVFiders" (GUID) ON DELETE CASCADE
);

-- Calculation results of a feeder: one row per calculation kind and sample date; the quantities of
-- each balance group are in "PResultsAdd" (power) and "WResultsAdd" (energy).
CREATE TABLE "MVResults" (
  "Ident"             "TIntegerIdent" NOT NULL,
  "CalcType"          INTEGER NOT NULL,
  "SampleIdent"       "TIntegerIdent" NOT NULL,
  GUID                "TIntegerIdent" NOT NULL,
  T                   DOUBLE PRECISION,
  U                   DOUBLE PRECISION,
  "Imax"              DOUBLE PRECISION,
  "Kzap"              DOUBLE PRECISION,
  "sqrKfg"            DOUBLE PRECISION,
  "sqrKfgCalc"        DOUBLE PRECISION,
  "dUmax"             DOUBLE PRECISION,
  "dWdop"             DOUBLE PRECISION,
  "WeatherConditions" INTEGER,
  "Temperature"       DOUBLE PRECISION,
  "Flags"             INTEGER,
  CONSTRAINT "PK_MVResults" PRIMARY KEY ("Ident"),
  CONSTRAINT "UQ_MVResults" UNIQUE ("CalcType", "SampleIdent", GUID),
  CONSTRAINT "FK_MVResults_Fiders" FOREIGN KEY (GUID) REFERENCES "Fiders" (GUID) ON DELETE CASCADE
);

-- Power results of a feeder per balance group.
CREATE TABLE "PResultsAdd" (
  "Ident"          "TIntegerIdent" NOT NULL,
  "Balance"        INTEGER NOT NULL,
  "Pgen"           DOUBLE PRECISION,
  "Qgen"           DOUBLE PRECISION,
  "dP_line_cu"     DOUBLE PRECISION,
  "dP_line_k"      DOUBLE PRECISION,
  "dP_line_crown"  DOUBLE PRECISION,
  "dQ_line_cu"     DOUBLE PRECISION,
  "dP_tr_cu"       DOUBLE PRECISION,
  "dQ_tr_cu"       DOUBLE PRECISION,
  "dP_tr_xx"       DOUBLE PRECISION,
  "dQ_tr_xx"       DOUBLE PRECISION,
  "dP_clr"         DOUBLE PRECISION,
  "dQ_clr"         DOUBLE PRECISION,
  "Qc"             DOUBLE PRECISION,
  "Ptrans"         DOUBLE PRECISION,
  "Qtrans"         DOUBLE PRECISION,
  "Pnagr"          DOUBLE PRECISION,
  "Qnagr"          DOUBLE PRECISION,
  "Ptrans_fact"    DOUBLE PRECISION,
  "Qtrans_fact"    DOUBLE PRECISION,
  "Pnagr_fact"     DOUBLE PRECISION,
  "Qnagr_fact"     DOUBLE PRECISION,
  "Kzagr"          DOUBLE PRECISION,
  "Ssum_tr"        DOUBLE PRECISION,
  "Ntr"            INTEGER,
  "Psum_motor"     DOUBLE PRECISION,
  "Nmotor"         INTEGER,
  "Ssum_clr"       DOUBLE PRECISION,
  "Nclr"           INTEGER,
  "LsumP"          DOUBLE PRECISION,
  "LsumC"          DOUBLE PRECISION,
  "NLineP"         INTEGER,
  "NLineC"         INTEGER,
  "NAbonents"      INTEGER,
  "Ssum_tr_off"    DOUBLE PRECISION,
  "Ntr_off"        INTEGER,
  "Psum_motor_off" DOUBLE PRECISION,
  "Nmotor_off"     INTEGER,
  "Ssum_clr_off"   DOUBLE PRECISION,
  "Nclr_off"       INTEGER,
  "LsumP_off"      DOUBLE PRECISION,
  "LsumC_off"      DOUBLE PRECISION,
  "NLineP_off"     INTEGER,
  "NLineC_off"     INTEGER,
  CONSTRAINT "PK_PResultsAdd" PRIMARY KEY ("Ident", "Balance"),
  CONSTRAINT "FK_PResultsAdd_MVResults" FOREIGN KEY ("Ident") REFERENCES "MVResults" ("Ident") ON DELETE CASCADE
);

-- Energy results of a feeder per balance group.
CREATE TABLE "WResultsAdd" (
  "Ident"          "TIntegerIdent" NOT NULL,
  "Balance"        INTEGER NOT NULL,
  "Wa_gen"         DOUBLE PRECISION,
  "Wr_gen"         DOUBLE PRECISION,
  "DWa_line_cu"    DOUBLE PRECISION,
  "DWa_line_k"     DOUBLE PRECISION,
  "DWa_line_crown" DOUBLE PRECISION,
  "DWr_line_cu"    DOUBLE PRECISION,
  "DWa_tr_cu"      DOUBLE PRECISION,
  "DWr_tr_cu"      DOUBLE PRECISION,
  "DWa_tr_xx"      DOUBLE PRECISION,
  "DWr_tr_xx"      DOUBLE PRECISION,
  "DWa_clr"        DOUBLE PRECISION,
  "DWr_clr"        DOUBLE PRECISION,
  "Wrc"            DOUBLE PRECISION,
  "Wa_trans"       DOUBLE PRECISION,
  "Wr_trans"       DOUBLE PRECISION,
  "Wa_potr"        DOUBLE PRECISION,
  "Wr_potr"        DOUBLE PRECISION,
  "Wa_trans_fact"  DOUBLE PRECISION,
  "Wr_trans_fact"  DOUBLE PRECISION,
  "Wa_potr_fact"   DOUBLE PRECISION,
  "Wr_potr_fact"   DOUBLE PRECISION,
  CONSTRAINT "PK_WResultsAdd" PRIMARY KEY ("Ident", "Balance"),
  CONSTRAINT "FK_WResultsAdd_MVResults" FOREIGN KEY ("Ident") REFERENCES "MVResults" ("Ident") ON DELETE CASCADE
);

-- Calculation results of a 0.38 kV line, one row per calculation kind and sample date.
CREATE TABLE "LVResults" (
  "Ident"         "TIntegerIdent" NOT NULL,
  "CalcType"      INTEGER NOT NULL,
  "SampleIdent"   "TIntegerIdent" NOT NULL,
  GUID            "TIntegerIdent" NOT NULL,
  UA              DOUBLE PRECISION,
  UB              DOUBLE PRECISION,
  UC              DOUBLE PRECISION,
  IA              DOUBLE PRECISION,
  IB              DOUBLE PRECISION,
  IC              DOUBLE PRECISION,
  "ImaxA"         DOUBLE PRECISION,
  "ImaxB"         DOUBLE PRECISION,
  "ImaxC"         DOUBLE PRECISION,
  "CosFiA"        DOUBLE PRECISION,
  "CosFiB"        DOUBLE PRECISION,
  "CosFiC"        DOUBLE PRECISION,
  T               DOUBLE PRECISION,
  "Temperature"   DOUBLE PRECISION,
  U2A             DOUBLE PRECISION,
  U2B             DOUBLE PRECISION,
  U2C             DOUBLE PRECISION,
  "Lm"            DOUBLE PRECISION,
  L23             DOUBLE PRECISION,
  L1              DOUBLE PRECISION,
  "Kdp"           DOUBLE PRECISION,
  "sqrKfg"        DOUBLE PRECISION,
  "Krazv"         DOUBLE PRECISION,
  "HeadEndSize"   DOUBLE PRECISION,
  "HeadEndLength" DOUBLE PRECISION,
  "dWdop"         DOUBLE PRECISION,
  CONSTRAINT "PK_LVResults" PRIMARY KEY ("Ident"),
  CONSTRAINT "UQ_LVResults" UNIQUE ("CalcType", "SampleIdent", GUID),
  CONSTRAINT "FK_LVResults_LVFiders" FOREIGN KEY (GUID) REFERENCES "LVFiders" (GUID) ON DELETE CASCADE
);

-- Power results of a 0.38 kV line per balance group.
CREATE TABLE "LVPResultsAdd" (
  "Ident"      "TIntegerIdent" NOT NULL,
  "Balance"    INTEGER NOT NULL,
  "Pgen"       DOUBLE PRECISION,
  "Qgen"       DOUBLE PRECISION,
  "dP"         DOUBLE PRECISION,
  "dQ"         DOUBLE PRECISION,
  "Pcalc"      DOUBLE PRECISION,
  "Qcalc"      DOUBLE PRECISION,
  "Pfakt"      DOUBLE PRECISION,
  "Qfakt"      DOUBLE PRECISION,
  "NAbonents"  INTEGER,
  "LsumP"      DOUBLE PRECISION,
  "LsumC"      DOUBLE PRECISION,
  "NLineP"     INTEGER,
  "NLineC"     INTEGER,
  "LsumP_off"  DOUBLE PRECISION,
  "LsumC_off"  DOUBLE PRECISION,
  "NLineP_off" INTEGER,
  "NLineC_off" INTEGER,
  CONSTRAINT "PK_LVPResultsAdd" PRIMARY KEY ("Ident", "Balance"),
  CONSTRAINT "FK_LVPResultsAdd_LVResults" FOREIGN KEY ("Ident") REFERENCES "LVResults" ("Ident") ON DELETE CASCADE
);

-- Energy results of a 0.38 kV line per balance group.
CREATE TABLE "LVWResultsAdd" (
  "Ident"   "TIntegerIdent" NOT NULL,
  "Balance" INTEGER NOT NULL,
  "Wa_gen"  DOUBLE PRECISION,
  "Wr_gen"  DOUBLE PRECISION,
  "dWa"     DOUBLE PRECISION,
  "dWr"     DOUBLE PRECISION,
  "Wacalc"  DOUBLE PRECISION,
  "Wrcalc"  DOUBLE PRECISION,
  "Wafakt"  DOUBLE PRECISION,
  "Wrfakt"  DOUBLE PRECISION,
  CONSTRAINT "PK_LVWResultsAdd" PRIMARY KEY ("Ident", "Balance"),
  CONSTRAINT "FK_LVWResultsAdd_LVResults" FOREIGN KEY ("Ident") REFERENCES "LVResults" ("Ident") ON DELETE CASCADE
);

SET TERM ^ ;

-- Key triggers: a row inserted without "Ident" (NULL or 0) takes the generator's next value; an
-- "Ident" given explicitly is kept, and the generator is moved up to it when it lies beyond.

CREATE TRIGGER "SamplesDates_BI" FOR "SamplesDates" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW."Ident" IS NULL OR NEW."Ident" = 0) THEN
    NEW."Ident" = GEN_ID("SamplesDateIdent", 1);
  ELSE IF (NEW."Ident" > GEN_ID("SamplesDateIdent", 0)) THEN
    moved = GEN_ID("SamplesDateIdent", NEW."Ident" - GEN_ID("SamplesDateIdent", 0));
END^

-- A result without a calculation kind counts as kind 0.
CREATE TRIGGER "MVResults_BI" FOR "MVResults" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW."Ident" IS NULL OR NEW."Ident" = 0) THEN
    NEW."Ident" = GEN_ID("MVResultsIdent", 1);
  ELSE IF (NEW."Ident" > GEN_ID("MVResultsIdent", 0)) THEN
    moved = GEN_ID("MVResultsIdent", NEW."Ident" - GEN_ID("MVResultsIdent", 0));
  IF (NEW."CalcType" IS NULL) THEN
    NEW."CalcType" = 0;
END^

CREATE TRIGGER "LVResults_BI" FOR "LVResults" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW."Ident" IS NULL OR NEW."Ident" = 0) THEN
    NEW."Ident" = GEN_ID("LVResultsIdent", 1);
  ELSE IF (NEW."Ident" > GEN_ID("LVResultsIdent", 0)) THEN
    moved = GEN_ID("LVResultsIdent", NEW."Ident" - GEN_ID("LVResultsIdent", 0));
  IF (NEW."CalcType" IS NULL) THEN
    NEW."CalcType" = 0;
END^

-- An energy sample without a type is of type 0.
CREATE TRIGGER "WSamples_BIU" FOR "WSamples" ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  IF (NEW."SampleType" IS NULL) THEN
    NEW."SampleType" = 0;
END^

-- Results without a balance group are kept under group 0.
CREATE TRIGGER "PResultsAdd_BIU" FOR "PResultsAdd" ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  IF (NEW."Balance" IS NULL) THEN
    NEW."Balance" = 0;
END^

-- Results without a balance group are kept under group 0.
CREATE TRIGGER "WResultsAdd_BIU" FOR "WResultsAdd" ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  IF (NEW."Balance" IS NULL) THEN
    NEW."Balance" = 0;
END^

-- Results without a balance group are kept under group 0.
CREATE TRIGGER "LVPResultsAdd_BIU" FOR "LVPResultsAdd" ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  IF (NEW."Balance" IS NULL) THEN
    NEW."Balance" = 0;
END^

-- Results without a balance group are kept under group 0.
CREATE TRIGGER "LVWResultsAdd_BIU" FOR "LVWResultsAdd" ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  IF (NEW."Balance" IS NULL) THEN
    NEW."Balance" = 0;
END^

SET TERM ; ^
