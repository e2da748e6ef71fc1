-- Medium-voltage schemes: balance groups, line structures, the nodes and lines of each feeder, the
-- drawing coordinates of nodes, generator data, multi-section lines and links between feeders.
--
-- Nodes and lines hang on their feeder and go with it. Columns that name a reference-book entry, a
-- balance group or a structure carry no foreign key: they may hold -1, 0 or NULL for "none", and
-- "Lines"."Provod" names either a conductor or a switching device (-1 transformer branch, -2
-- several sections listed in "DoubleLines").

-- Balance groups.
CREATE TABLE "Owners" (
  "Ident" "TIntegerIdent" NOT NULL,
  "Name"  VARCHAR(60),
  CONSTRAINT "PK_Owners" PRIMARY KEY ("Ident")
);

-- Line construction kinds; "Ident" 0 is the default structure.
CREATE TABLE "Structures" (
  "Ident"     "TIntegerIdent" NOT NULL,
  "Name"      VARCHAR(60),
  "ShortName" VARCHAR(8),
  CONSTRAINT "PK_Structures" PRIMARY KEY ("Ident")
);

-- Nodes of a feeder. The head node carries the feeder's own GUID. "Transf" names the equipment of a
-- substation node (a transformer or current-limiting reactor "Ident"); "onBalance" its balance group.
CREATE TABLE "Nodes" (
  GUID          "TIntegerIdent" NOT NULL,
  "OwnerGUID"   "TIntegerIdent" NOT NULL,
  "Name"        VARCHAR(48),
  "Info"        VARCHAR(48),
  "Transf"      INTEGER,
  "PositionOtp" INTEGER,
  "TPType"      INTEGER,
  "onBalance"   INTEGER,
  "DBB"         TIMESTAMP,
  CONSTRAINT "PK_Nodes" PRIMARY KEY (GUID),
  CONSTRAINT "FK_Nodes_Fiders" FOREIGN KEY ("OwnerGUID") REFERENCES "Fiders" (GUID) ON DELETE CASCADE
);
CREATE INDEX "IX_Nodes_Transf" ON "Nodes" ("Transf");

-- Drawing coordinates of a node of "Nodes" or of "LVNodes" (removed with the node by triggers).
CREATE TABLE "Coors" (
  GUID         "TIntegerIdent" NOT NULL,
  "X"          INTEGER,
  "Y"          INTEGER,
  "deltaX"     INTEGER,
  "deltaY"     INTEGER,
  "Rule"       INTEGER,
  "Additional" INTEGER,
  CONSTRAINT "PK_Coors" PRIMARY KEY (GUID)
);

-- Generator data of a generator node.
CREATE TABLE "Generators" (
  GUID            "TIntegerIdent" NOT NULL,
  "BaseGenerator" INTEGER,
  "Unom"          DOUBLE PRECISION,
  "Qmin"          DOUBLE PRECISION,
  "Qmax"          DOUBLE PRECISION,
  CONSTRAINT "PK_Generators" PRIMARY KEY (GUID),
  CONSTRAINT "FK_Generators_Nodes" FOREIGN KEY (GUID) REFERENCES "Nodes" (GUID) ON DELETE CASCADE
);

-- Lines (branches) of a feeder between "Node1" and "Node2". A transformer branch ("Provod" -1) has its
-- high-voltage side in "Node1" and its low-voltage side in "Node2".
CREATE TABLE "Lines" (
  GUID          "TIntegerIdent" NOT NULL,
  "OwnerGUID"   "TIntegerIdent" NOT NULL,
  "Node1"       INTEGER,
  "Node2"       INTEGER,
  "Info"        VARCHAR(100),
  "Provod"      INTEGER,
  "State"       INTEGER,
  "LineLength"  DOUBLE PRECISION,
  "Kpl"         INTEGER,
  "onBalance"   INTEGER,
  "Idop1"       DOUBLE PRECISION,
  "Idop2"       DOUBLE PRECISION,
  "Structures"  INTEGER,
  "DBB"         TIMESTAMP,
  CONSTRAINT "PK_Lines" PRIMARY KEY (GUID),
  CONSTRAINT "FK_Lines_Fiders" FOREIGN KEY ("OwnerGUID") REFERENCES "Fiders" (GUID) ON DELETE CASCADE
);
CREATE INDEX "IX_Lines_Node1" ON "Lines" ("Node1");
CREATE INDEX "IX_Lines_Node2" ON "Lines" ("Node2");
CREATE INDEX "IX_Lines_Provod" ON "Lines" ("Provod");

-- Sections of a multi-section line ("Lines"."Provod" -2), one row per section; sections may repeat
-- the same conductor, so the table has no primary key.
CREATE TABLE "DoubleLines" (
  GUID         "TIntegerIdent" NOT NULL,
  "Provod"     INTEGER,
  "LineLength" DOUBLE PRECISION,
  CONSTRAINT "FK_DoubleLines_Lines" FOREIGN KEY (GUID) REFERENCES "Lines" (GUID) ON DELETE CASCADE
);
CREATE INDEX "IX_DoubleLines_Provod" ON "DoubleLines" ("Provod");

-- Links between a node of one feeder (GUID1) and a node of another feeder (GUID2); removed by a
-- trigger when either node goes.
CREATE TABLE "ExLines" (
  GUID1   "TIntegerIdent" NOT NULL,
  GUID2   "TIntegerIdent" NOT NULL,
  "State" INTEGER,
  CONSTRAINT "PK_ExLines" PRIMARY KEY (GUID1, GUID2)
);
CREATE INDEX "IX_ExLines_GUID2" ON "ExLines" (GUID2);

SET TERM ^ ;

CREATE TRIGGER "Owners_BI" FOR "Owners" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW."Ident" IS NULL OR NEW."Ident" = 0) THEN
    NEW."Ident" = GEN_ID("OwnersIdent", 1);
  ELSE IF (NEW."Ident" > GEN_ID("OwnersIdent", 0)) THEN
    moved = GEN_ID("OwnersIdent", NEW."Ident" - GEN_ID("OwnersIdent", 0));
END^

-- A node inserted without GUID (NULL or 0) takes the next "GUIDIdent" value; a given GUID (the head
-- node takes its feeder's) is kept. A substation node of a split-winding transformer, a
-- three-winding transformer or an autotransformer takes a second identifier, reserved for the
-- transformer's internal star point: right after such an insert the generator stands one above the
-- node's own GUID.
CREATE TRIGGER "Nodes_BI" FOR "Nodes" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW.GUID IS NULL OR NEW.GUID = 0) THEN
  BEGIN
    NEW.GUID = GEN_ID("GUIDIdent", 1);
    IF (NEW."Transf" > 0) THEN
      IF (EXISTS (SELECT 1 FROM "References" r
                  WHERE r."Ident" = NEW."Transf" AND r."ReferenceType" IN (5, 6, 7))) THEN
        moved = GEN_ID("GUIDIdent", 1);
  END
  ELSE IF (NEW.GUID > GEN_ID("GUIDIdent", 0)) THEN
    moved = GEN_ID("GUIDIdent", NEW.GUID - GEN_ID("GUIDIdent", 0));
END^

-- A node takes its coordinates and its links to other feeders with it.
CREATE TRIGGER "Nodes_AD" FOR "Nodes" ACTIVE AFTER DELETE POSITION 0 AS
BEGIN
  DELETE FROM "Coors" WHERE GUID = OLD.GUID;
  DELETE FROM "ExLines" WHERE GUID1 = OLD.GUID OR GUID2 = OLD.GUID;
END^

CREATE TRIGGER "Lines_BI" FOR "Lines" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW.GUID IS NULL OR NEW.GUID = 0) THEN
    NEW.GUID = GEN_ID("GUIDIdent", 1);
  ELSE IF (NEW.GUID > GEN_ID("GUIDIdent", 0)) THEN
    moved = GEN_ID("GUIDIdent", NEW.GUID - GEN_ID("GUIDIdent", 0));
END^

SET TERM ; ^
