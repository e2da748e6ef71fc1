-- 0.38 kV networks: the lines ("LVFiders") fed by a substation node of a medium-voltage feeder, their
-- nodes, consumers and segments. Everything hangs on the node above it and goes with it.

-- A 0.38 kV line; "OwnerGUID" is the substation node ("Nodes") that feeds it. Its head node in
-- "LVNodes" carries the line's own GUID.
CREATE TABLE "LVFiders" (
  GUID        "TIntegerIdent" NOT NULL,
  "OwnerGUID" "TIntegerIdent" NOT NULL,
  "Name"      VARCHAR(32),
  "Unom"      NUMERIC(9,2),
  "Dkor"      TIMESTAMP,
  "TypeLoad"  SMALLINT,
  CONSTRAINT "PK_LVFiders" PRIMARY KEY (GUID),
  CONSTRAINT "FK_LVFiders_Nodes" FOREIGN KEY ("OwnerGUID") REFERENCES "Nodes" (GUID) ON DELETE CASCADE
);

-- Nodes of a 0.38 kV line; their drawing coordinates are in "Coors".
CREATE TABLE "LVNodes" (
  GUID        "TIntegerIdent" NOT NULL,
  "OwnerGUID" "TIntegerIdent" NOT NULL,
  "Name"      VARCHAR(48),
  "Info"      VARCHAR(100),
  "TabOrder"  INTEGER,
  CONSTRAINT "PK_LVNodes" PRIMARY KEY (GUID),
  CONSTRAINT "FK_LVNodes_LVFiders" FOREIGN KEY ("OwnerGUID") REFERENCES "LVFiders" (GUID) ON DELETE CASCADE
);

-- The consumer at a 0.38 kV node: phases (bit set), load type, installed power and power factor.
CREATE TABLE "LVConsumers" (
  GUID               "TIntegerIdent" NOT NULL,
  "onBalance"        INTEGER,
  "Phase"            INTEGER,
  "TypeLoad"         INTEGER,
  "Pust"             DOUBLE PRECISION,
  "CosFi"            DOUBLE PRECISION,
  "TypicalLoadCurve" INTEGER,
  CONSTRAINT "PK_LVConsumers" PRIMARY KEY (GUID),
  CONSTRAINT "FK_LVConsumers_LVNodes" FOREIGN KEY (GUID) REFERENCES "LVNodes" (GUID) ON DELETE CASCADE
);

-- Consumers attached directly to a substation node.
CREATE TABLE "LVConsumersA" (
  GUID        "TIntegerIdent" NOT NULL,
  "OwnerGUID" "TIntegerIdent" NOT NULL,
  "Info"      VARCHAR(100),
  CONSTRAINT "PK_LVConsumersA" PRIMARY KEY (GUID),
  CONSTRAINT "FK_LVConsumersA_Nodes" FOREIGN KEY ("OwnerGUID") REFERENCES "Nodes" (GUID) ON DELETE CASCADE
);

-- Segments of a 0.38 kV line between "Node1" and "Node2" (nodes of "LVNodes"); "ProvodPhase" and
-- "ProvodNull" are the conductors of the phase and neutral wires, "Phase" the phases (bit set).
CREATE TABLE "LVLines" (
  GUID          "TIntegerIdent" NOT NULL,
  "OwnerGUID"   "TIntegerIdent" NOT NULL,
  "Node1"       INTEGER,
  "Node2"       INTEGER,
  "Info"        VARCHAR(100),
  "Phase"       INTEGER,
  "ProvodPhase" INTEGER,
  "ProvodNull"  INTEGER,
  "State"       INTEGER,
  "LineLength"  DOUBLE PRECISION,
  "Kpl"         INTEGER,
  "onBalance"   INTEGER,
  "Structures"  INTEGER,
  CONSTRAINT "PK_LVLines" PRIMARY KEY (GUID),
  CONSTRAINT "FK_LVLines_LVFiders" FOREIGN KEY ("OwnerGUID") REFERENCES "LVFiders" (GUID) ON DELETE CASCADE
);
CREATE INDEX "IX_LVLines_ProvodPhase" ON "LVLines" ("ProvodPhase");
CREATE INDEX "IX_LVLines_ProvodNull" ON "LVLines" ("ProvodNull");

SET TERM ^ ;

CREATE TRIGGER "LVFiders_BI" FOR "LVFiders" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW.GUID IS NULL OR NEW.GUID = 0) THEN
    NEW.GUID = GEN_ID("GUIDIdent", 1);
  ELSE IF (NEW.GUID > GEN_ID("GUIDIdent", 0)) THEN
    moved = GEN_ID("GUIDIdent", NEW.GUID - GEN_ID("GUIDIdent", 0));
END^

CREATE TRIGGER "LVNodes_BI" FOR "LVNodes" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW.GUID IS NULL OR NEW.GUID = 0) THEN
    NEW.GUID = GEN_ID("GUIDIdent", 1);
  ELSE IF (NEW.GUID > GEN_ID("GUIDIdent", 0)) THEN
    moved = GEN_ID("GUIDIdent", NEW.GUID - GEN_ID("GUIDIdent", 0));
END^

-- A 0.38 kV node takes its coordinates with it.
CREATE TRIGGER "LVNodes_AD" FOR "LVNodes" ACTIVE AFTER DELETE POSITION 0 AS
BEGIN
  DELETE FROM "Coors" WHERE GUID = OLD.GUID;
END^

CREATE TRIGGER "LVConsumersA_BI" FOR "LVConsumersA" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW.GUID IS NULL OR NEW.GUID = 0) THEN
    NEW.GUID = GEN_ID("GUIDIdent", 1);
  ELSE IF (NEW.GUID > GEN_ID("GUIDIdent", 0)) THEN
    moved = GEN_ID("GUIDIdent", NEW.GUID - GEN_ID("GUIDIdent", 0));
END^

CREATE TRIGGER "LVLines_BI" FOR "LVLines" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW.GUID IS NULL OR NEW.GUID = 0) THEN
    NEW.GUID = GEN_ID("GUIDIdent", 1);
  ELSE IF (NEW.GUID > GEN_ID("GUIDIdent", 0)) THEN
    moved = GEN_ID("GUIDIdent", NEW.GUID - GEN_ID("GUIDIdent", 0));
END^

SET TERM ; ^
